#pragma once
// What the connection sequence of the data module (TDataFiler::DataFilerCreate, in
// serverconnection.cpp) needs from the parts of the program above the data layer: the login window
// and the password typed in it.
#include <QString>
#include <functional>

// Runs the login window; true when the user logged in. Without it nobody can log in, and the
// program starts only with "-autologon" or the setting autologon.
void SetLoginHook(std::function<bool()> login);

// The password of the last login, for the database server's role. Kept in memory only; never
// logged or shown.
void SetLoginPassword(const QString &password);
QString LoginPassword();
