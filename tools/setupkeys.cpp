/*
 * Describes the setup dialog as data: which tab, settings key, control, label and kind of value
 * belong together, along with the tables of databases and folders. makeKeys builds the key list
 * from small helper functions and from DatabaseRows, and SetupKeys keeps the result for the rest
 * of the run. The tables are shared by reference and never change once built. The remaining
 * functions convert single stored values and keep no state.
 */
#include "setupkeys.h"

#include <QDir>

namespace {

// The base of the other helpers, which call it and then set the extra fields of their kind; fields
// not set here keep the defaults of SetupKey. The names are decoded as UTF-8 because some keys
// hold letters such as "ø" and "Å". The strings are copied, so a caller may pass pointers into
// temporaries.
SetupKey text(const char *tab, const char *key, const char *control, const QString &label,
              SetupKind kind = SetupKind::Text)
{
    SetupKey k;
    k.tab = QString::fromUtf8(tab);
    k.key = QString::fromUtf8(key);
    k.control = QString::fromUtf8(control);
    k.label = label;
    k.kind = kind;
    return k;
}

// The fallback only travels with the key here; nothing in this function reads or checks a stored
// value.
SetupKey whole(const char *tab, const char *key, const char *control, const QString &label, int fallback)
{
    SetupKey k = text(tab, key, control, label, SetupKind::WholeNumber);
    k.fallback = fallback;
    return k;
}

// Both limits are stored as given, so min must not be above max.
SetupKey spin(const char *tab, const char *key, const char *control, const QString &label, int min, int max)
{
    SetupKey k = text(tab, key, control, label, SetupKind::Spin);
    k.minimum = min;
    k.maximum = max;
    return k;
}

// The items keep the order given here.
SetupKey combo(const char *tab, const char *key, const char *control, const QString &label, const QStringList &items)
{
    SetupKey k = text(tab, key, control, label, SetupKind::Combo);
    k.items = items;
    return k;
}

// Lists the keys tab by tab. The key and control strings tie each row to a stored setting and a
// control, so their exact spelling matters, including uneven capitals. A label may be empty or
// occur twice, as "Liggende ark" does, and therefore cannot identify a row.
QList<SetupKey> makeKeys()
{
    using K = SetupKind;
    QList<SetupKey> keys = {
        text("&Firma", "Firma_Navn", "bNavn", "Firmanavn"),
        text("&Firma", "Firma_PostAdresse", "bPostAdr", "Postadresse"),
        text("&Firma", "Firma_GateAdresse", "bGateAdr", "Gateadresse"),
        text("&Firma", "Firma_PostNr", "bPostNr", "Poststed"),
        text("&Firma", "Firma_PostSted", "bPostSted", QString()),
        text("&Firma", "Firma_Epost", "bEmail", "E-post"),
        text("&Firma", "Firma_Telefon", "bTelefon", "Telefon"),
        text("&Firma", "Firma_Telefax", "bTelefax", "Telefax"),
        text("&Firma", "Firma_Mobil", "bMobil", "Mobil"),
        text("&Firma", "Firma_OrgNr", "bOrgnr", "Org.nr."),
        text("&Firma", "Firma_KontoNr", "bKontoNr", "Kontonr."),
        text("&Firma", "Brukernavn", "eBruker", "Bruker: initialer:"),
        text("&Firma", "FulltNavn", "eInitialer", "navn:"),
    };
    // Each round adds a department and its time account, so the two alternate in the list. Only
    // the first label of each series carries an ampersand for the shortcut key; repeating it would
    // give eight labels the same letter.
    for (int i = 1; i <= 8; ++i) {
        const QByteArray n = QByteArray::number(i);
        keys << text("&Avdeling", ("Avdeling" + n).constData(), ("avdeling" + n).constData(),
                     i == 1 ? QStringLiteral("&Avdeling %1").arg(i) : QStringLiteral("Avdeling %1").arg(i));
        // The control names change their first letter after the fourth: "timekonto4" is followed
        // by "Timekonto5". The settings key has the same form throughout.
        keys << text("&Avdeling", ("Arbeid_Timekonto" + n).constData(),
                     ((i <= 4 ? "timekonto" : "Timekonto") + n).constData(),
                     i == 1 ? QStringLiteral("Time&konto %1").arg(i) : QStringLiteral("Timekonto %1").arg(i));
    }
    // The control carries on the numbering with 9, but the settings key has a name of its own, so
    // this row cannot join the loop.
    keys << text("&Avdeling", "Arbeid_Sykelønnskonto", "Timekonto9", "Sykelønn");

    keys << text("Arbei&d", "Arbeid_ArbeidstidStart", "ArbeidStart", "Normalarbeidstid  start", K::Time)
         << text("Arbei&d", "Arbeid_ArbeidstidSlutt", "ArbeidSlutt", "Normalarbeidstid slutt", K::Time);
    // Written out because the third name has a capital T in the middle and cannot be made from the
    // number. The loop counts from 1, hence the index i - 1.
    const char *pauseControls[] = {"Pausetid1", "Pausetid2", "PauseTid3", "Pausetid4"};
    for (int i = 1; i <= 4; ++i) {
        const QByteArray n = QByteArray::number(i);
        keys << text("Arbei&d", ("Arbeid_PauseTid" + n).constData(), pauseControls[i - 1],
                     QStringLiteral("Pause %1 kl.").arg(i), K::Time);
        // Each pause has a time followed by its length, limited to 0 to 60 minutes.
        keys << spin("Arbei&d", ("Arbeid_PauseLengd" + n).constData(), ("PauseLengd" + n).constData(),
                     QStringLiteral("minutt"), 0, 60);
    }
    // The prices and rates are plain Text, so no limits are stored with them; only the last row, a
    // Spin, has a range, 0 to 100.
    keys << text("Arbei&d", "Arbeid_Kostpris", "atk", "Timepriser ut: Kostpris")
         << text("Arbei&d", "Arbeid_Timepris", "ato", "Ordinær")
         << text("Arbei&d", "Arbeid_Timepris_50", "at5", "50%")
         << text("Arbei&d", "Arbeid_Timepris_100", "at1", "100%")
         << text("Arbei&d", "Arbeid_Reise", "atreise", "Reise")
         << text("Arbei&d", "Arbeid_KmUtpris", "Kmpris", "Kmpris ut")
         << text("Arbei&d", "Arbeid_KmSumBil", "personbil", "Godtgjersle: personbil")
         << text("Arbei&d", "Arbeid_KmSumPassasjer", "passasjer", "passasjer")
         << text("Arbei&d", "Arbeid_KmSumHenger", "henger", "henger")
         << text("Arbei&d", "Arbeid_KmSumUtstyr", "utstyr", "utstyr")
         << text("Arbei&d", "Arbeid_Diettpenger", "Diett", "Diettpenger")
         << spin("Arbei&d", "Arbeid_Bortetillegg", "SpinEditBorte", "Bortetillegg", 0, 100);

    keys << text("&Regnskap", "PosteringKontoFaktura", "Konto1", "Faktura ut:")
         << text("&Regnskap", "PosteringKontoFordring", "Konto2", "Kundefordringer:")
         << text("&Regnskap", "PosteringKontoBank", "Konto3", "Bankkonto:")
         << text("&Regnskap", "PosteringKontoMVA", "Konto4", "Oppgjørskonto MVA:")
         << text("&Regnskap", "Satser_MVA", "mva", "Merverdi avgift 1 %")
         << text("&Regnskap", "Satser_MVA12", "mva2", "Merverdi avgift 2 %")
         << text("&Regnskap", "Satser_INVAVG", "invavg", "Inv .avgift %");

    // The first choice is a word and the others begin with a number of days, so code that reads a
    // number from the item must allow for one without digits.
    keys << combo("Faktura", "FakturaDager", "FakturaDager", "Antall dager til forfall",
                  {"Omgående", "7 dager", "10 dager", "14 dager", "30 dager", "60 dager", "90 dager"})
         << text("Faktura", "FakturaGebyr", "FGebyr", "Fakturagebyr")
         << text("Faktura", "FakturaGebyrUnder", "FGebyrUnder", "Fakturagebyr under...")
         << text("Faktura", "PurreGebyr", "PGebyr", "Purregebyr")
         << text("Faktura", "FakturaTekst1", "Fakturatekst1", "Tekst på faktura")
         << text("Faktura", "FakturaTekst2", "Fakturatekst2", QString())
         << text("Faktura", "PurreTekst1", "Purretekst1", "Tekst på purring")
         << text("Faktura", "PurreTekst2", "Purretekst2", QString())
         << text("Faktura", "RentenotaProsent", "RentenotaPros", "Rentenota prosent")
         << text("Faktura", "SpørEtterGebyr", "SporGebyr", "Spør etter gebyr", K::IntCheck)
         << text("Faktura", "BrukListeFaktura", "BrukListePrn", "Bruk listeskriver", K::IntCheck)
         << text("Faktura", "KroneAvrunding", "Kravrunding", "Krone avrunding (opp)", K::IntCheck);

    // The check boxes differ in kind: the first is a BoolCheck and the others on this tab are
    // IntCheck. Changing a row's kind changes how its setting is described to the code that uses
    // the list. The whole numbers further down carry fallbacks of 25 for the four margins and -4
    // for the giro adjustment.
    keys << text("&Utskrift", "RotatedView", "Orientering", "Liggende ark", K::BoolCheck)
         << text("&Utskrift", "Skriver_Fortrykt", "Fortrykt", "Bruk fortrykte brevark", K::IntCheck)
         << text("&Utskrift", "Skriver_Sidenummer", "Sidenummer", "Sidenummer på ark", K::IntCheck)
         << text("&Utskrift", "Skriver_OrienteringBrev", "OrienteringBrev", "Liggende ark", K::IntCheck)
         << text("&Utskrift", "Skriver_FortryktHeader", "FortryktBrev", "Bruk fortrykte brevark", K::IntCheck)
         << text("&Utskrift", "Skriver_BrevSidenummer", "BrevSidenummer", "Sidenummer på ark", K::IntCheck)
         << text("&Utskrift", "Skriver_VisDialog", "VisSkriver", "Direkte utskrift", K::IntCheck)
         << text("&Utskrift", "Skriver_Konvolutt", "konvolutt", "Mat inn konvolutt på langs", K::IntCheck)
         << text("&Utskrift", "PrnLHJH", "LHJH", "Høyrejuster header", K::IntCheck)
         << combo("&Utskrift", "Skriver_HeaderFont", "FontHeader", "Headerfont:",
                  {"Arial", "Arial Black", "Comic Sans MS", "Courier", "Courier New", "Times New Roman", "Verdana"})
         << whole("&Utskrift", "Skriver_ToppMarg", "topp", "Marger: topp:", 25)
         << whole("&Utskrift", "Skriver_BunnMarg", "bunn", "bunn:", 25)
         << whole("&Utskrift", "Skriver_VenstreMarg", "venstre", "venstre:", 25)
         << whole("&Utskrift", "Skriver_HoyreMarg", "hoyre", "høyre:", 25)
         << whole("&Utskrift", "Girojustering", "Giro", "giro:", -4)
         << text("&Utskrift", "Skriver_Logojustering", "LogoJust", "logojustering:");

    keys << text("&Diverse", "Tekstbehandling", "Tekstbehandler", "Tekstbehandlingsprogram:")
         << text("&Diverse", "Regneark", "RegneArk", "Regneark:");
    // FirmaDef1 belongs to Edit1 and so on up to 4. The first label also serves as the heading of
    // the group, while the rest read "Felt 2" to "Felt 4".
    for (int i = 1; i <= 4; ++i)
        keys << text("&Diverse", ("FirmaDef" + QByteArray::number(i)).constData(),
                     ("Edit" + QByteArray::number(i)).constData(),
                     i == 1 ? QStringLiteral("Egendefinete felt  i firmaregister %1").arg(i)
                            : QStringLiteral("Felt %1").arg(i));

    keys << text("Databaser", "DataBase_AutoLukk", "AutoClose", "Lukk databaser etter", K::IntCheck)
         << whole("Databaser", "DataBase_AutoTimerSekund", "AutoSec", "sekund", 0)
         << text("Databaser", "Bekreft_Slett", "SlettPost", "Bekreft sletting", K::JaUnlessNei)
         << text("Databaser", "LagreNyPost", "LagreNyPost", "Reservèr postnr.", K::JaUnlessNei)
         << text("Databaser", "BrukVaretillegg", "VareTillegg", "Bruk tilleggsdata for varer", K::IntCheck)
         << text("Databaser", "StrekkVareBilde", "StrekkVareBilde", "Strekk bilder av vare", K::IntCheck);
    // Each database adds a folder, an open and an exclusive key, named from its row: the name
    // "Varer" would give "Database_Varer_Mappe". A new row in DatabaseRows therefore brings its
    // own settings keys, and renaming one changes the keys that are looked up.
    for (const DatabaseRow &r : DatabaseRows()) {
        const QByteArray base = ("Database_" + r.name).toUtf8();
        keys << text("Databaser", (base + "_Mappe").constData(), r.alias.toUtf8().constData(), r.caption);
        keys << text("Databaser", (base + "_Åpnes").constData(), r.open.toUtf8().constData(), "Åpne", K::IntCheck);
        keys << text("Databaser", (base + "_Eksklusiv").constData(), r.exclusive.toUtf8().constData(), "Eksl.",
                     K::IntCheck);
        // A row with an empty readOnly has no such control and gets three keys instead of four.
        if (!r.readOnly.isEmpty())
            keys << text("Databaser", (base + "_Skrivebeskyttet").constData(), r.readOnly.toUtf8().constData(), "RO",
                         K::IntCheck);
    }

    // The only key of this tab in the list; the other folders are kept apart in FolderRows, which
    // makeKeys does not use.
    keys << text("&Mapper", "PDF-mappe", "PDFmappe", "PDF-mappe");

    keys << text("&System", "HTML_HomePage", "internett", "URL: Internett")
         << text("&System", "Hovedserver", "eServer", "Servere: SMB")
         << text("&System", "ConfigServer", "eConfigServer", "Servernavn:")
         << text("&System", "ConfigID", "eConfigID", "BrukerID:")
         << text("&System", "ConfigPassord", "eConfigPassord", "Passord:", K::Password)
         << text("&System", "ConfigBruker", "eConfigBruker", "Ta med brukeroppsett i send/hent", K::BoolCheck)
         << text("&System", "MailAtFax", "MtoF", "Mail @ Fax fra UMS", K::JaCheck);
    return keys;
}

} // namespace

// The spelling, ampersands included, equals the tab strings in makeKeys, so a tab must be renamed
// in both places. "&Tekster" is listed here although no key in makeKeys belongs to it.
QStringList SetupTabs()
{
    return {"&Firma", "&Avdeling", "Arbei&d", "&Regnskap", "Faktura", "&Utskrift", "&Tekster", "&Diverse",
            "Databaser", "&Mapper", "&System"};
}

// Built at the first call, which makes it ready whenever makeKeys asks for it, whatever the order
// of start-up. The reference stays valid for the rest of the run.
const QList<DatabaseRow> &DatabaseRows()
{
    static const QList<DatabaseRow> rows = {
        {"Dokumenter", "Dokument", "Dedit", "dop", "de", "ds"},
        {"Personal", "Personal", "aedit", "aop", "ae", ""},
        {"Prosjekt", "Prosjekt", "pedit", "pop", "pe", "ps"},
        {"Varer", "Varer", "vedit", "vop", "ve", "vs"},
        {"Utstyrliste", "Utstyr", "uedit", "uop", "ue", "usk"},
        {"Ordre / salg", "Salg", "oedit", "oop", "oe", "os"},
        {"Firmaregister", "Firma", "fedit", "fop", "fe", "fs"},
        {"Timer", "Timer", "tedit", "top", "te", "ts"},
        {"Regnskap", "Regnskap", "redit", "rop", "re", "rs"},
        {"Reise / km", "Reise", "kedit", "kop", "ke", "ks"},
    };
    return rows;
}

// The folder paths are relative, and each doubled backslash stands for one in the string.
const QList<FolderRow> &FolderRows()
{
    static const QList<FolderRow> rows = {
        {"HTLM-rapporter", "rapport", "export\\html", "SpeedButton1"},
        {"HTLM-vareliste", "vRapport", "export\\html\\varer", "SpeedButton2"},
        {"Sikkerhetskopi", "kopimappe", "backup", "SpeedButton3"},
        {"Synkronisering", "SyncEdit", "sync", "SpeedButton4"},
        {"Lokal databaser", "eDatabase", "data", "SpeedButton5"},
        {"Dokumenter", "eDokument", "data\\docs", "SpeedButton6"},
        {"Kundemapper", "eKundemappe", "data\\kunder", "SpeedButton7"},
        {"Leverandørmapper", "eLeverandormappe", "data\\leverandorer", "SpeedButton8"},
    };
    return rows;
}

// makeKeys runs once, at the first call; later calls return the same list, so references to its
// elements stay good.
const QList<SetupKey> &SetupKeys()
{
    static const QList<SetupKey> keys = makeKeys();
    return keys;
}

// The whole text must be a number within the range of int, apart from blanks around it. " 25 "
// gives 25, while an empty text, "12,5" and "25 mm" give the fallback. A valid 0 is returned as 0
// and not replaced.
int WholeNumberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// Only the exact capitals "JA" count as true; an empty or missing value reads as false, like the
// "NEI" that BorteValue writes.
bool BorteIsProsent(const QString &stored)
{
    return stored == QLatin1String("JA");
}

QString BorteValue(bool prosent)
{
    return prosent ? QStringLiteral("JA") : QStringLiteral("NEI");
}

// No separator is added, so the folder must bring its own at the end, as SplitIntranetField leaves
// it.
QString IntranetField(const QString &folder, const QString &file)
{
    return folder + file;
}

void SplitIntranetField(const QString &field, QString &folder, QString &file)
{
    // The later of the two kinds of separator decides, so mixed paths work: "a/b\c.htm" splits
    // into "a/b\" and "c.htm". Without a separator both searches give -1 and the whole field
    // becomes the file.
    const qsizetype at = qMax(field.lastIndexOf(QLatin1Char('/')), field.lastIndexOf(QLatin1Char('\\')));
    // The folder keeps its separator, so IntranetField joins the two back into the same field. The
    // folder is assigned before field is read again for the file, so the two must not be the same
    // string object.
    folder = at >= 0 ? field.left(at + 1) : QString();
    file = at >= 0 ? field.mid(at + 1) : field;
}

QString SetupCaption()
{
    return QStringLiteral("Oppsett Verkstua CS versjon 4.98-364 30.01.2011 (init 5.13)");
}
