/*
 * Turns an error number into the texts that a report shows and logs. Three constant tables cover
 * three separate code ranges, and each is read at the code minus the first code of its range.
 * MakeErrorReport joins the parts: it cuts the caller's two texts, picks category and table text
 * by range, and builds the log lines from the results. Nothing is kept between calls. The bounds
 * of a range stand in its lookup function, in ErrorCategory and in MakeErrorReport, so a longer
 * table needs a change in all three.
 */
#include "errortexts.h"

namespace {

// Indexed by code - 1. Entries without a text are empty.
const char16_t *const SystemErrors[216] = {
    u"Feil funksjonsnummer", // 1
    u"Filen fins ikke", // 2
    u"Stasjonen eller mappen fins ikke", // 3
    u"For mange filer åpne", // 4
    u"Ikke tilgang til fil/mappe", // 5
    u"Feil filhandtering", // 6
    u"Kontrollblokker i minnet er ødelagt", // 7
    u"Ikke nok internminne", // 8
    u"Feil adresse til blokk i minne", // 9
    u"Feil i systeminformasjon", // 10
    u"Feil format", // 11
    u"Feil i filtilgangskode", // 12
    u"Feil i data", // 13
    u"Reservert feil", // 14
    u"Feil stasjon", // 15
    u"Kan ikke fjerne denne mappen", // 16
    u"Kan ikke endre navn over stasjon", // 17
    u"ingen flere filer", // 18
    u"Disketten er skriverbeskyttet", // 19
    u"Ukjent unit", // 20
    u"Stasjonen er ikke klar", // 21
    u"Feil kommando", // 22
    u"CRC feil", // 23
    u"Feil lengde", // 24
    u"Søkefeil på disken", // 25
    u"Ikke en dos disk", // 26
    u"Finner ikke sektor på disk", // 27
    u"Skriveren er tom for papir", // 28
    u"Skrivefeil", // 29
    u"Lesefeil", // 30
    u"Generell DOS-feil", // 31
    u"Sharing violation", // 32
    u"Lock violation", // 33
    u"Feil disk", // 34
    u"FCB ikke tilgjengelig", // 35
    u"Shareing buffer exceeded", // 36
    u"CODE PAGE MISMATCHED", // 37
    u"Handle EOF", // 38
    u"Disk full", // 39
    u"UDOKUMENTERT DOS FEIL, 28h", // 40
    u"UDOKUMENTERT DOS FEIL, 29h", // 41
    u"UDOKUMENTERT DOS FEIL, 2Ah", // 42
    u"UDOKUMENTERT DOS FEIL, 2Bh", // 43
    u"UDOKUMENTERT DOS FEIL, 2Ch", // 44
    u"UDOKUMENTERT DOS FEIL, 2Dh", // 45
    u"UDOKUMENTERT DOS FEIL, 2Eh", // 46
    u"UDOKUMENTERT DOS FEIL, 2Fh", // 47
    u"UDOKUMENTERT DOS FEIL, 30h", // 48
    u"UDOKUMENTERT DOS FEIL, 31h", // 49
    u"FEILEN HAR INGEN SUPPORT", // 50
    u"REM NOT LIST", // 51
    u"DOBBELT NAVN", // 52
    u"BAD NETPATH", // 53
    u"NETTVERK MIDLERTIDIG OPPTATT", // 54
    u"DEVICE NOT EXIST", // 55
    u"FOR MANGE KOMMANDOER", // 56
    u"ADAP HDW ERR", // 57
    u"BAD NET RESP", // 58
    u"UVENTET FEIL PÅ NETTET", // 59
    u"BAD REM ADAP", // 60
    u"SKRIVERKØEN ER FULL", // 61
    u"NO SPOOL SPACE", // 62
    u"UTSKRIFT AVBRUTT", // 63
    u"NAVN PÅ NETT ER SLETTET", // 64
    u"INGEN ADGANG TIL NETT", // 65
    u"BAD DEVICE TYPE", // 66
    u"FEIL NAVN PÅ NETTET", // 67
    u"FOR MANGE NAVN", // 68
    u"FOR MANGE SESJONER", // 69
    u"SHARING PAUSED", // 70
    u"FORESPØRSEL IKKE AKSEPTERT", // 71
    u"REDIR PAUSED", // 72
    u"UDOKUMENTERT DOSFEIL, 49h", // 73
    u"UDOKUMENTERT DOSFEIL, 4Ah", // 74
    u"UDOKUMENTERT DOSFEIL, 4Bh", // 75
    u"UDOKUMENTERT DOSFEIL, 4Ch", // 76
    u"UDOKUMENTERT DOSFEIL, 4Dh", // 77
    u"UDOKUMENTERT DOSFEIL, 4Eh", // 78
    u"UDOKUMENTERT DOSFEIL, 4Fh", // 79
    u"FINNES", // 80
    u"DUPLIKAT FCB", // 81
    u"KAN IKKE LAGE", // 82
    u"FAIL ON INT 24h", // 83
    u"OUT OF STRUCTURES", // 84
    u"ALLEREDE TILORDNET", // 85
    u"UGYLDIG PASSORD", // 86
    u"UGYLDIG PARAMETER", // 87
    u"SKRIVEFEIL TIL NETT", // 88
    u"UDOKUMENTERT DOS FEIL, 59h", // 89
    u"SYSTEM KOMPONENTER IKKE HENTET", // 90
    u"UDOKUMENTERT DOSFEIL, 5Bh", // 91
    u"UDOKUMENTERT DOSFEIL, 5Ch", // 92
    u"UDOKUMENTERT DOSFEIL, 5Dh", // 93
    u"UDOKUMENTERT DOSFEIL, 5Eh", // 94
    u"UDOKUMENTERT DOSFEIL, 5Fh", // 95
    u"UDOKUMENTERT DOSFEIL, 60h", // 96
    u"UDOKUMENTERT DOSFEIL, 61h", // 97
    u"UDOKUMENTERT DOSFEIL, 62h", // 98
    u"UDOKUMENTERT DOSFEIL, 63h", // 99
    u"LESEFEIL I FRA DISK", // 100
    u"SKRIVEFEIL TIL DISK, ELLER DISK FULL", // 101
    u"FILEN ER IKKE TILORDNET FILVARIABEL", // 102
    u"ER IKKE ÅPEN", // 103
    u"ER IKKE ÅPEN FOR INNDATA", // 104
    u"ER IKKE ÅPEN FOR UTDATA", // 105
    u"FEIL I DET NUMERISKE FORMAT", // 106
    u"", // 107
    u"", // 108
    u"", // 109
    u"", // 110
    u"", // 111
    u"", // 112
    u"", // 113
    u"", // 114
    u"", // 115
    u"", // 116
    u"", // 117
    u"", // 118
    u"", // 119
    u"", // 120
    u"", // 121
    u"", // 122
    u"", // 123
    u"", // 124
    u"", // 125
    u"", // 126
    u"", // 127
    u"", // 128
    u"", // 129
    u"", // 130
    u"", // 131
    u"", // 132
    u"", // 133
    u"", // 134
    u"", // 135
    u"", // 136
    u"", // 137
    u"", // 138
    u"", // 139
    u"", // 140
    u"", // 141
    u"", // 142
    u"", // 143
    u"", // 144
    u"", // 145
    u"", // 146
    u"", // 147
    u"", // 148
    u"", // 149
    u"DISKETTEN ER SKRIVEBESKYTTET", // 150
    u"UKJENT UNIT", // 151
    u"STASJONEN ER IKKE KLAR", // 152
    u"UKJENT KOMMANDO", // 153
    u"CRC FEIL I DATA", // 154
    u"BAD DRIVE REQUEST STRUCTURE LENGTH", // 155
    u"SØKEFEIL PÅ DISK", // 156
    u"UKJENT MEDIA TYPE", // 157
    u"FINNER IKKE SEKTOR PÅ DISK", // 158
    u"SKRIVER ER TOM FOR PAPIR", // 159
    u"SKRIVEFEIL TIL UTGANG", // 160
    u"LESEFEIL", // 161
    u"MASKINVARE FEIL", // 162
    u"", // 163
    u"", // 164
    u"", // 165
    u"", // 166
    u"", // 167
    u"", // 168
    u"", // 169
    u"", // 170
    u"", // 171
    u"", // 172
    u"", // 173
    u"", // 174
    u"", // 175
    u"", // 176
    u"", // 177
    u"", // 178
    u"", // 179
    u"", // 180
    u"", // 181
    u"", // 182
    u"", // 183
    u"", // 184
    u"", // 185
    u"", // 186
    u"", // 187
    u"", // 188
    u"", // 189
    u"", // 190
    u"", // 191
    u"", // 192
    u"", // 193
    u"", // 194
    u"", // 195
    u"", // 196
    u"", // 197
    u"", // 198
    u"", // 199
    u"DIVISJON MED NULL IKKE TILLATT", // 200
    u"VARIABEL UTENFOR GRENSEVERDI", // 201
    u"OVERFLYT I STAKK", // 202
    u"IKKE NOK INTERNMINNE TILGJENGELIG", // 203
    u"UGYLDIG PEKER OPERASJON", // 204
    u"OVERFLYT I TALL, FOR STORT TALL", // 205
    u"UNDERFLYT I MATTEPROSESSOR", // 206
    u"UGYLDIG REGNEOPERASJON", // 207
    u"OVERLAGRING ER IKKE KLARGJORT", // 208
    u"LESEFEIL I FRA OVERLAGRINGSFIL", // 209
    u"OBJEKTET ER IKKE INITIALISERT", // 210
    u"FORSØK PÅ Å KALLE OPP EN ABSTRAKT VIRITUELL METODE", // 211
    u"STREM REGISTRATION ERROR", // 212
    u"COLLECTION INDEX OUT OF RANGE", // 213
    u"COLLECTION OVERFLOW ERROR", // 214
    u"REGNEFEIL, OVERFLYT", // 215
    u"GENERELL BESKYTTELSE FEIL", // 216
};

// Indexed by code - 4097, so 4099 reads entry 2, the text about the session. The position alone
// ties a text to its code: a line taken out of the middle would shift all later ones.
const char16_t *const DatabaseCodes[] = {
    u"Server kan ikke lukkes",                                          // 4097
    u"Finner ikke server",                                              // 4098
    u"Sesjon kan ikke startes, sjekk innstillinger til databaseserver", // 4099
    u"Kan ikke åpne tabell",                                            // 4100
    u"Databasen finnes ikke",                                           // 4101
};

// Indexed by code - 9729, so 9732 reads entry 3, "Field value required". The twelve entries match
// the codes 9729 to 9740 exactly.
const char16_t *const RecordRules[] = {
    u"Key violation",                              // 9729
    u"Min val check failed",                       // 9730
    u"Max val check failed",                       // 9731
    u"Field value required",                       // 9732
    u"Master record missing",                      // 9733
    u"Cannot MODIFY or DELETE this Master record", // 9734
    u"Master Table Level is incorrect",            // 9735
    u"Field value out of lookup tbl range",        // 9736
    u"Lookup Table Open failed",                   // 9737
    u"Detail Table Open failed",                   // 9738
    u"Master Table Open failed",                   // 9739
    u"Field is blank",                             // 9740
};

// Counted in QString's UTF-16 units, of which some characters take two. It applies to message and
// detail separately.
constexpr int MaxText = 255;

} // namespace

// The range alone decides, not whether a text exists: 120 gives "WIN/DOS" although its table entry
// is empty. The ranges do not overlap, so the order of the tests does not matter.
QString ErrorCategory(int code)
{
    if (code >= 1 && code <= 216)
        return QStringLiteral("WIN/DOS");
    if (code >= 4097 && code <= 4101)
        return QStringLiteral("FlashFiler");
    if (code >= 9729 && code <= 9740)
        return QStringLiteral("BDE");
    // Zero, negative numbers and the gaps between the ranges end here, and a report for such a
    // code has an empty first panel.
    return QString();
}

QString SystemErrorText(int code)
{
    // The test must come before the lookup, since code 0 would read entry -1. Code 1 reads entry 0
    // and code 216 the last one, 215.
    if (code < 1 || code > 216)
        return QString();
    // A code without a text has an empty literal in the table, not a null pointer, so it converts
    // like the others. By isEmpty a caller cannot tell 107 from a code outside the table.
    return QString::fromUtf16(SystemErrors[code - 1]);
}

QString DatabaseCodeText(int code)
{
    // Keeps the index between 0 and 4, the five entries of the table.
    if (code < 4097 || code > 4101)
        return QString();
    return QString::fromUtf16(DatabaseCodes[code - 4097]);
}

QString RecordRuleText(int code)
{
    // Keeps the index between 0 and 11, as 9740 - 9729 = 11 is the last entry.
    if (code < 9729 || code > 9740)
        return QString();
    return QString::fromUtf16(RecordRules[code - 9729]);
}

// Every code gives a report; an unknown one still shows its number and the caller's texts. Code 2
// with message "A" and detail "B" gives heading "A", second line "B" and the panels "WIN/DOS", "2"
// and "Filen fins ikke".
ErrorReport MakeErrorReport(int code, const QString &message, const QString &detail)
{
    // A text shorter than the limit passes unchanged. Everything below uses the cut copies, so the
    // log lines are held to the same limit.
    const QString msg = message.left(MaxText);
    const QString det = detail.left(MaxText);
    ErrorReport r;
    r.heading = msg;
    r.secondLine = det;
    // The number is shown whatever its range. The first log line reads the panels back, so they
    // must be filled before it is built.
    r.panel[1] = QString::number(code);
    r.panel[0] = ErrorCategory(code);
    // These ranges must agree with ErrorCategory, or a category could stand beside an empty text
    // or one from another table.
    if (code >= 1 && code <= 216) {
        r.panel[2] = SystemErrorText(code);
    } else if (code >= 4097 && code <= 4101) {
        // The database's own codes lead with their text; the caller's two lines move down.
        r.heading = DatabaseCodeText(code);
        // The heading has been overwritten by now, so the message comes from msg. Code 4100 with
        // "A" and "B" gives the heading "Kan ikke åpne tabell", then "A" as second line and "B" in
        // the third panel.
        r.secondLine = msg;
        r.panel[2] = det;
    } else if (code >= 9729 && code <= 9740) {
        r.panel[2] = RecordRuleText(code);
    }
    // Both lines begin with the number; the first goes on with the panels and the second with the
    // caller's texts. Code 2 with "A" and "B" logs "FEIL NR.2: WIN/DOS Filen fins ikke" and "FEIL
    // NR.2: A B".
    r.logLines << QStringLiteral("FEIL NR.") + r.panel[1] + QStringLiteral(": ") + r.panel[0]
                      + QStringLiteral(" ") + r.panel[2]
               << QStringLiteral("FEIL NR.") + QString::number(code) + QStringLiteral(": ") + msg
                      + QStringLiteral(" ") + det;
    return r;
}
