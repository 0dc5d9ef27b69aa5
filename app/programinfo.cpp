/*
 * Recognises the switches that only print a text and builds those texts, using nothing but Qt's
 * string types, so main can call it before the QApplication exists.
 */
#include "programinfo.h"

#ifndef RK_VERSION
// Applies only when the build sets no RK_VERSION; a value set there must be a quoted string, as
// QStringLiteral takes only a literal.
#define RK_VERSION "0"
#endif

InformationRequest FindInformationRequest(const QStringList &arguments)
{
    // Index 0 is the program's own name. The first match wins: "--version -h" gives Version, and
    // an empty list gives None.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return InformationRequest::Help;
        if (argument == QLatin1String("--version"))
            return InformationRequest::Version;
    }
    return InformationRequest::None;
}

QString ProgramVersion()
{
    return QStringLiteral(RK_VERSION);
}

QString VersionText()
{
    // Ends the line itself, because main prints with fputs, which adds no line break.
    return QStringLiteral("reklamasjon ") + ProgramVersion() + QLatin1Char('\n');
}

QString UsageText()
{
    // Adjacent literals join into one string, so each line carries its own \n.
    return QStringLiteral(
        "Bruk: reklamasjon [-autologon] [valg ...] [navn@server]\n"
        "\n"
        "Reklamasjon og Avvik: register over kundereklamasjoner og kvalitetsavvik.\n"
        "\n"
        "  -autologon         start uten innloggingsvinduet (bare som første argument)\n"
        "  --debug            utførlig logg\n"
        "  -install           utførlig logg, og registrer mappetreet på nytt\n"
        "  -ip ADRESSE        maskinens IP-adresse (høyst 15 tegn)\n"
        "  --user NAVN        brukernavnet når ingen er logget inn (høyst 63 tegn)\n"
        "  -bruker:NAVN       brukernavnet i innloggingsvinduet\n"
        "  NAVN@VERT[:PORT]   databaseserveren, i stedet for innstillingen Net_Servernavn\n"
        "  --help, -h         vis denne teksten og avslutt\n"
        "  --version          vis versjonen og avslutt\n"
        "\n"
        "Innstillingene leses fra VARNHOLT.INI i arbeidsmappen når filen finnes der,\n"
        "ellers fra $APPDATA/Varnholt/etc/VARNHOLT.INI (uten APPDATA:\n"
        "$XDG_DATA_HOME/Varnholt/etc/ eller ~/.local/share/Varnholt/etc/).\n");
}
