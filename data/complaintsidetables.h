#pragma once
// The program's own tables beside the complaint table, linked by the complaint's "id": the
// attachments, the change history and the deadlines. The suite's tables keep their layout;
// these are made from the catalogue the first time a database is used by this program.
#include <QString>

class DbEngine;

// Makes the tables that are missing, in one unit of work under the schema lock. False when
// the database refused (db's error says why); true at once when they are all there.
bool EnsureComplaintSideTables(DbEngine &db);
// The tables are there (nothing is made).
bool ComplaintSideTablesExist(DbEngine &db);

// Setting: days from a new complaint's date to its deadline (14 when not set).
inline const QString FristDagerKey = QStringLiteral("Reklamasjon_FristDager");
// Setting: the largest attachment in megabytes (25 when not set).
inline const QString VedleggMaksKey = QStringLiteral("Reklamasjon_VedleggMaksMB");
// User setting: "Nei" keeps the deadline reminder from opening after the login.
inline const QString FristVarselKey = QStringLiteral("Reklamasjon_FristVarsel");

int DeadlineDaysSetting();
qint64 AttachmentLimitBytes();
