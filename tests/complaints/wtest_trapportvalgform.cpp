// The report window "Rapport valg" on a small SQLite register, opened from the record window
// and driven with clicks: the addresses and the composed text, hand edits, the printout read
// back from its PDF, and both ways of sending, for real through the e-mail window to the test
// mail server.
#include "attachmentstore.h"
#include "complaintwindowtest.h"
#include "../print/pdftools.h"

#include "dbmemo.h"
#include "inifile.h"
#include "maildir.h"
#include "mailsender.h"
#include "printer.h"
#include "sendemail.h"
#include "settings.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "trapportvalgform.h"
#include "trekldata.h"
#include "tsendsmtpform.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Drives the report window from the record window's button and checks what leaves it: the composed
// text, a printed PDF and messages received by a test mail server. init() builds a register with
// two companies, two case handlers and two complaints, one with its main fields filled and one
// sparse with a long description. A token made anew for each test is part of the addresses and the
// PDF folder, and picks out that test's messages on the server. The sending tests install a
// handler that answers the e-mail windows before they click, and skip themselves when no server
// runs.
const QString EQ(72, QLatin1Char('='));
// The report's two rulers, exactly 72 characters wide; the expected texts compare them in full.
const QString HY(72, QLatin1Char('-'));

} // namespace

class ReportWindowTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<Trekldata> m_record;
    // Holds plain pointers to the record window and the data module, so it is destroyed before
    // them.
    std::unique_ptr<TRapportValgForm> m_report;
    std::unique_ptr<TSendSMTPForm> m_mail;
    // Marks this test's addresses, PDF folder and messages.
    QString m_tok;
    QStringList m_mailWindows; // the recipient of each e-mail window, in order
    QStringList m_mailFiles;   // and the files its "Vedlegg" field showed

    TDataFiler &df() { return *m_df; }
    // Builds an address for a role and the current token: "alfa" becomes "alfa-" followed by the
    // token. Call it only after init() has set the token.
    QString mail(const char *who) const { return QStringLiteral("%1-%2@firma.no").arg(QLatin1String(who), m_tok); }

    // WriteSetting writes to whichever settings and section are selected. The helper therefore
    // switches to the user's settings, writes, and switches back; without the last two calls the
    // next plain WriteSetting would land in the user's section.
    void setUser(const QString &section, const QString &key, const QString &value)
    {
        OpenUserSettings();
        SelectSettingsSection(section);
        WriteSetting(key, value);
        ResetSettingsSection();
        OpenMainSettings();
    }

    // Goes to the first complaint and then forward until the number fits. It gives up after 20
    // steps, so a missing number ends in a failed comparison and not in an endless loop. It needs
    // the record window to be shown.
    void pageTo(int id)
    {
        QTest::mouseClick(m_record->DBNavigator1->Button(DBNavigator::nbFirst), Qt::LeftButton);
        for (int i = 0; i < 20 && df().ReklamasjonTableid->AsInteger() != id; ++i)
            QTest::mouseClick(m_record->DBNavigator1->Button(DBNavigator::nbNext), Qt::LeftButton);
        QCOMPARE(df().ReklamasjonTableid->AsInteger(), qint64(id));
    }

    // Opens the report with the record window's "Rapport" button.
    void openReport()
    {
        // A report left open would count as exposed at once; hiding it makes this a real new
        // showing, which is what fills the addresses and composes the text again.
        m_report->hide();
        QVERIFY(m_record->SpeedButton3->isEnabled());
        QTest::mouseClick(m_record->SpeedButton3, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(m_report.get()));
    }

    // Every e-mail window is sent with its "Send" button, every message box closed with OK.
    void answerMailWindows()
    {
        // The one e-mail window comes up once per message; each showing is sent once.
        auto pending = std::make_shared<bool>(false);
        // The handler may be asked several times while the same window is up. The flag is shared
        // by the handler and the delayed click, and outlives this function: the first call notes
        // the recipient and files and sets it, later calls just return true, and it is cleared
        // once the click has been carried out.
        m_onModal = [this, pending](QWidget *w) {
            // Other windows, such as message boxes, are left to the guard's own handling.
            if (w != m_mail.get())
                return false;
            if (!*pending) {
                *pending = true;
                m_mailWindows << m_mail->eMottager->currentText();
                m_mailFiles << m_mail->eFilename->text();
                // The click is put off to the event loop so that the handler has returned before
                // sending starts.
                QTimer::singleShot(0, this, [this, pending] {
                    QTest::mouseClick(m_mail->SendKnapp, Qt::LeftButton);
                    *pending = false;
                });
            }
            return true;
        };
    }

    // A click on the box itself (its caption does not fill the whole control).
    static void tick(QCheckBox *box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    QString reportText() const { return m_report->RapportMemo->toPlainText(); }

private slots:
    void initTestCase()
    {
        startProgram();
        // Without servers the other tests still run; it is a failure only where the environment
        // demands the servers.
        if (!maildir::serversRun() && maildir::mustRun())
            QFAIL("the test mail servers are not running");
    }

    void cleanupTestCase() { stopProgram(); }

    void init()
    {
        m_tok = maildir::token("rapport");
        openRegister();
        // The report finds company addresses through Nr and case handlers' addresses through
        // INITIALER, so these keys must match kundenr, leverandornr and saksbehandler in the
        // complaints below.
        put(df().FirmaTable->Def(), {{"Nr", 101}, {"Navn", "Alfa Bygg AS"}, {"E_Mail", mail("alfa")}});
        put(df().FirmaTable->Def(), {{"Nr", 202}, {"Navn", QString::fromUtf8("Bø Trelast")}, {"E_Mail", mail("bo")}});
        put(df().PersonTable->Def(), {{"INITIALER", "KH"}, {"NAVN", "Kari Hansen"}, {"EPOST", mail("kari")}});
        put(df().PersonTable->Def(), {{"INITIALER", "OL"}, {"NAVN", "Ola Lie"}, {"EPOST", mail("ola")}});
        put(df().ReklamasjonTable->Def(),
            {{"id", 1}, {"varseldato", QDateTime(QDate(2026, 3, 1), QTime(0, 0))}, {"aktiv", 3},
             {"kunde", "Alfa Bygg AS"}, {"kundenr", 101.0}, {"leverandor", QString::fromUtf8("Bø Trelast")},
             {"leverandornr", 202.0}, {"saksbehandler", "KH"}, {"saksbehnavn", "Kari Hansen"},
             {"selgernavn", "Per Selger"}, {"ordrenr", 4711.0}, {"fakturanr", "F-88"},
             {"partinummer", "P-9"}, {"beskrivelse", "Sprukne bord\r\ni to pakker"}, {"dokumentasjon", "Bilder"},
             {"avtale", "Ny levering"}, {"lverandreklamasjon", "Krav om kreditt"},
             {"tiltak", QString::fromUtf8("Østlandet sjekker")}});
        // No customer number, no salesperson, a description longer than a page.
        QStringList longText;
        // 150 numbered lines fill more than one page, and the last number shows whether the end of
        // the text was printed.
        for (int i = 1; i <= 150; ++i)
            longText << QStringLiteral("Linje %1 av beskrivelsen").arg(i);
        put(df().ReklamasjonTable->Def(),
            {{"id", 2}, {"varseldato", QDateTime(QDate(2026, 3, 2), QTime(0, 0))}, {"aktiv", 1},
             {"kunde", "Alfa Bygg AS"}, {"saksbehandler", "OL"}, {"saksbehnavn", "Ola Lie"},
             {"beskrivelse", longText.join("\r\n")}});
        for (Table *t : {df().FirmaTable, df().PersonTable, df().ReklamasjonTable})
            QVERIFY(TableOpen(*t));
        // With the filter off and the order by id, pageTo can reach both complaints whatever their
        // status.
        QVERIFY(rekl().SetFiltered(false));
        QVERIFY(rekl().SetIndexName("id"));

        WriteSetting("Firma_Navn", "Myrvang Mek AS");
        WriteSetting("ReklamasjonEpost", mail("andre"));
        WriteSetting("PDF-mappe", m_base.path() + "/pdf/" + m_tok); // missing until the first PDF
        // Turns on the page numbers that the print test looks for.
        WriteSettingInt("Skriver_Sidenummer", 1);
        setUser("Smtp", "ServerName", maildir::env("RK_SMTP_HOST"));
        setUser("Smtp", "Port", maildir::env("RK_SMTP_PORT"));
        setUser("Email", "PersonalEmail", "avvik@firma.no");

        m_mail = std::make_unique<TSendSMTPForm>();
        // Installed before the report is shown, since its two send buttons are disabled when there
        // is no send handler.
        InstallMailSender();
        m_record = std::make_unique<Trekldata>(nullptr, m_df.get());
        m_report = std::make_unique<TRapportValgForm>(nullptr, m_record.get(), m_df.get());
        // Decides what the record window's report button does; here it shows the window built
        // above.
        m_record->SetReportWindow([this] { m_report->show(); });
        m_record->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_record.get()));
        m_mailWindows.clear();
        m_mailFiles.clear();
    }

    void cleanup()
    {
        // Fetched first, so that a box nobody expected fails the test with its own text.
        const QStringList modals = takeModals();
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join("\n")));
        // The handler is removed while the e-mail window still exists. Then the windows go in
        // reverse order of dependence: the report, which was built on the record window, before
        // the record window itself, and the register last.
        SetSendEmailHandler({});
        m_report.reset();
        m_record.reset();
        m_mail.reset();
        closeRegister();
    }

    void theReportListsTheComplaintsFiles()
    {
        AttachmentStore store(*m_engine);
        // Sizes on both sides of the unit change: 2048 bytes are listed as 2.0 kB, 300 as 300 B.
        // The third file belongs to complaint 2 and must not turn up in the list.
        QVERIFY(store.Add(1, "sprekk.jpg", QByteArray(2048, 'j'), "KH"));
        QVERIFY(store.Add(1, "brev fra kunden.pdf", QByteArray(300, 'p'), "KH"));
        QVERIFY(store.Add(2, "annet avvik.txt", "x", "OL"));
        pageTo(1);
        openReport();
        QVERIFY2(reportText().endsWith("Bilder\n\nVEDLEGG:\nsprekk.jpg (2.0 kB)\nbrev fra kunden.pdf (300 B)"),
                 qPrintable(reportText()));
        tick(m_report->CheckBox2); // documentation off: the files stay listed
        QVERIFY2(reportText().endsWith("i to pakker\n\nVEDLEGG:\nsprekk.jpg (2.0 kB)\nbrev fra kunden.pdf (300 B)"),
                 qPrintable(reportText()));
    }

    void showFillsTheAddressesAndComposes()
    {
        pageTo(1);
        openReport();
        QCOMPARE(m_report->windowTitle(), QStringLiteral("Rapport valg"));
        QCOMPARE(m_report->DBText1->text(), QStringLiteral("1"));
        // Four sources: the customer's company, the supplier's company, the case handler's
        // initials and the ReklamasjonEpost setting.
        QCOMPARE(m_report->Edit1->text(), mail("alfa"));
        QCOMPARE(m_report->Edit2->text(), mail("bo"));
        QCOMPARE(m_report->Edit3->text(), mail("kari"));
        QCOMPARE(m_report->eAndre->text(), mail("andre"));
        // At first only the case handler is ticked of these two; the sending tests count on that.
        QVERIFY(m_report->CheckBox8->isChecked() && !m_report->CheckBox6->isChecked());
        const QString head = "Myrvang Mek AS\n" + EQ + "\n"
                             "      AVVIK NR. :  1\n"
                             "      AVVIK DATO:  01.03.2026\n"
                             "          STATUS:  Under behandling\n"
                             "   SAKSBEHANDLER:  Kari Hansen\n"
                             "ANSVARLIG SELGER:  Per Selger\n" + HY + "\n";
        // Description and documentation are on from the start, customer and supplier off. The CR
        // LF stored in the description comes back from the memo as a plain line feed.
        QCOMPARE(reportText(), head + "\nSprukne bord\ni to pakker\n\nDOKUMENTASJON MOTTATT:\nBilder");

        // A hand edit stays until a section box is clicked.
        m_report->RapportMemo->moveCursor(QTextCursor::End);
        QTest::keyClicks(m_report->RapportMemo, " og video");
        QVERIFY(reportText().endsWith("Bilder og video"));
        tick(m_report->CheckBox1); // description off
        tick(m_report->CheckBox3); // customer on
        tick(m_report->CheckBox4); // supplier on
        // The text is composed afresh from the complaint, so the typed " og video" is gone. The
        // numbers, stored as 101.0 and 4711.0, are printed without decimals, and the customer and
        // supplier sections end with avtale and lverandreklamasjon.
        QCOMPARE(reportText(), head + "\nDOKUMENTASJON MOTTATT:\nBilder\n\n" + EQ + "\n"
                                   "         KUNDE : 101 Alfa Bygg AS\n"
                                   "     ORDRE NR. : 4711\n"
                                   "   FAKTURA NR. : F-88\n" + HY + "\nNy levering\n\n" + EQ + "\n"
                                   "    LEVERANDØR : 202 Bø Trelast\n"
                                   "         PARTI : P-9\n" + HY + "\nKrav om kreditt");

        // Another complaint: the open report stays as it was until it is shown again; the
        // boxes are kept between showings.
        pageTo(2);
        QVERIFY(reportText().contains("AVVIK NR. :  1"));
        openReport();
        QVERIFY(m_report->CheckBox3->isChecked() && !m_report->CheckBox1->isChecked());
        QCOMPARE(m_report->Edit1->text(), QString()); // no customer number
        QCOMPARE(m_report->Edit3->text(), mail("ola"));
        // The ruler follows directly after the case handler: without a salesperson the line is
        // left out, not printed empty.
        QVERIFY(reportText().contains("   SAKSBEHANDLER:  Ola Lie\n" + HY));
        QVERIFY(!reportText().contains("ANSVARLIG SELGER"));
        // Complaint 2 has a customer name but no kundenr. The text still shows 101, the number of
        // the company with that name, while the address field above stays empty.
        QVERIFY(reportText().contains("         KUNDE : 101 Alfa Bygg AS\n" + HY));
    }

    void printsOnEveryPageInCourier()
    {
        pageTo(2);
        openReport();
        const QString pdf = m_base.path() + "/utskrift-" + m_tok + ".pdf";
        // Has to come before the click, so that the printout goes to this file.
        DirectToPdf(pdf);
        QTest::mouseClick(m_report->BitBtn1, Qt::LeftButton);
        QVERIFY(QFile::exists(pdf));
        const int pages = pdftools::pages(pdf);
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        const QString all = pdftools::text(pdf);
        QVERIFY2(all.contains(QRegularExpression("AVVIK NR\\. :\\s+2\\n")), qPrintable(all.left(600)));
        QVERIFY(all.contains("Linje 150 av beskrivelsen"));
        QVERIFY(all.contains("A2")); // the right title
        for (int page = 1; page <= pages; ++page) {
            // First and last page are the same, so the fonts are listed page by page; a wrong font
            // on a later page cannot hide behind the first. Monospaced fonts under another name
            // are accepted too.
            const QString fonts = pdftools::run("pdffonts", {"-f", QString::number(page), "-l", QString::number(page), pdf});
            QVERIFY2(fonts.contains(QRegularExpression("Courier|Mono", QRegularExpression::CaseInsensitiveOption)),
                     qPrintable(fonts));
            // The page number is printed between hyphens, "-1-" on the first page.
            QVERIFY2(pdftools::text(pdf, page).contains(QStringLiteral("-%1-").arg(page)), qPrintable(QString::number(page)));
        }
        // The lines of the body share one height on every page: the same 10-point font.
        const auto words = pdftools::words(pdf);
        const pdftools::Word first = pdftools::find(words, "Linje", 1);
        // The number 150 occurs in the last line of the description, so it must be found on the
        // last page.
        const pdftools::Word onLast = pdftools::find(words, "150");
        QVERIFY(first.page == 1 && onLast.page == pages);
        // Heights are compared in tenths, so tiny differences in the PDF's coordinates do not
        // matter: 11.32 and 11.28 both give 113.
        QCOMPARE(qRound((onLast.yMax - onLast.yMin) * 10), qRound((first.yMax - first.yMin) * 10));
    }

    void sendAvvikWritesThePdfAndAttachesIt()
    {
        if (!maildir::serversRun())
            QSKIP("no test mail servers");
        answerMailWindows();
        pageTo(1);
        openReport();
        // The case handler is ticked already, so this adds the customer.
        tick(m_report->CheckBox6); // customer and case handler
        // A hand edit goes into the PDF as it stands.
        m_report->RapportMemo->moveCursor(QTextCursor::End);
        QTest::keyClicks(m_report->RapportMemo, " og video");
        QVERIFY(m_report->BitBtn2->isEnabled());
        QTest::mouseClick(m_report->BitBtn2, Qt::LeftButton);
        // One window with both addresses joined by a comma, not one window each.
        QCOMPARE(m_mailWindows, QStringList{mail("alfa") + "," + mail("kari")});

        const QString pdf = m_base.path() + "/pdf/" + m_tok + "/A1.PDF";
        QCOMPARE(m_report->PdfPath(), pdf);
        // The folder did not exist before, so the click must have created it as well.
        QVERIFY(QFile::exists(pdf));
        QVERIFY(pdftools::text(pdf).contains("Bilder og video"));
        const auto got = maildir::read(m_tok);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].rcpt, (QStringList{mail("alfa"), mail("kari")}));
        // The subject holds the complaint's number and its status text, here for aktiv 3.
        QCOMPARE(got[0].subject, QStringLiteral("AVVIK 1 Under behandling"));
        QCOMPARE(got[0].attachments.size(), 1);
        QCOMPARE(got[0].attachments[0].filename, QStringLiteral("A1.PDF"));
        QCOMPARE(got[0].attachments[0].type, QStringLiteral("application/pdf"));
        QCOMPARE(got[0].attachments[0].size, QFileInfo(pdf).size());
    }

    // With its box ticked, "Send avvik" sends the complaint's files beside the PDF, each with
    // its own name and bytes (two of one name too), from private copies; off, only the PDF.
    void sendAvvikAttachesTheComplaintsFilesWhenTicked()
    {
        if (!maildir::serversRun())
            QSKIP("no test mail servers");
        QByteArray photo;
        // Within 256 bytes each value occurs once, and i / 256 shifts the pattern from block to
        // block: byte 0 is 0, byte 256 is 1. A lost or swapped block therefore changes the
        // checksum, and so does any conversion as text.
        for (int i = 0; i < 70000; ++i)
            photo.append(char((i * 7 + i / 256) & 0xff));
        // Begins with zero bytes, so code that treats the content as a C string would lose all of
        // it.
        const QByteArray otherPhoto = QByteArray(3000, '\0') + "slutt";
        // Mixes CR LF with a bare line feed and has letters outside ASCII, all of which must
        // arrive byte for byte.
        const QByteArray letter = QString::fromUtf8("Hei,\r\nsjå vedlagte bilete, æøå.\n").toUtf8();
        AttachmentStore store(*m_engine);
        QVERIFY(store.Add(1, "bilde.jpg", photo, "KH"));
        QVERIFY(store.Add(1, QString::fromUtf8("brev fra kunden æøå.txt"), letter, "KH"));
        // The same name as the first file with other content; neither may replace the other.
        QVERIFY(store.Add(1, "bilde.jpg", otherPhoto, "KH"));
        QVERIFY(store.Add(2, "annet avvik.txt", "x", "OL"));
        answerMailWindows();
        pageTo(1);
        openReport();

        QVERIFY(!m_report->VedleggBox->isChecked());
        QTest::mouseClick(m_report->BitBtn2, Qt::LeftButton);
        auto got = maildir::read(m_tok);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].attachments.size(), 1);
        QCOMPARE(got[0].attachments[0].filename, QStringLiteral("A1.PDF"));
        QVERIFY(m_report->CopyFolder().isEmpty()); // nothing was copied

        tick(m_report->VedleggBox);
        QVERIFY(m_report->VedleggBox->isChecked());
        QTest::mouseClick(m_report->BitBtn2, Qt::LeftButton);
        QCOMPARE(m_mailWindows.size(), 2);
        got = maildir::read(m_tok);
        QCOMPARE(got.size(), 2);
        // The order in which messages are read back is not relied on: the one with several
        // attachments is the second sending.
        const maildir::Received &m = got[0].attachments.size() > 1 ? got[0] : got[1];
        QVERIFY2(m.defects.isEmpty(), qPrintable(m.defects.join("; ")));
        // The customer's box was not ticked in this test, so the case handler is the one
        // recipient.
        QCOMPARE(m.rcpt, QStringList{mail("kari")});
        const QString pdf = m_base.path() + "/pdf/" + m_tok + "/A1.PDF";
        // The expected order is the PDF first and then the files in the order they were added.
        const struct {
            QString name;
            QByteArray bytes;
        } expected[] = {{"A1.PDF", testenv::readFile(pdf)},
                        {"bilde.jpg", photo},
                        {QString::fromUtf8("brev fra kunden æøå.txt"), letter},
                        {"bilde.jpg", otherPhoto}};
        QCOMPARE(m.attachments.size(), int(std::size(expected)));
        for (int i = 0; i < m.attachments.size(); ++i) {
            QCOMPARE(m.attachments[i].filename, expected[i].name);
            QCOMPARE(m.attachments[i].size, qint64(expected[i].bytes.size()));
            QCOMPARE(m.attachments[i].sha256, AttachmentStore::Sha256Hex(expected[i].bytes));
        }

        // The copies: in a folder of this user's only, each file readable by this user only.
        const QString folder = m_report->CopyFolder();
        QVERIFY(!folder.isEmpty());
        // In Qt's permission flags 0x0077 covers the group and other bits, none of which may be
        // set on the folder.
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
        // Subfolders are searched too, as two copies named bilde.jpg cannot lie in one folder.
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        int copies = 0;
        for (; it.hasNext(); ++copies) {
            const QFileInfo f(it.next());
            // Qt reports the current user's rights as separate User flags beside the Owner ones;
            // they are masked out so that the comparison is about owner, group and others.
            QCOMPARE(f.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        // Three files were stored on complaint 1; the PDF is attached from its own folder and not
        // copied.
        QCOMPARE(copies, 3);
        QCOMPARE(m_mailFiles.value(0), pdf);
        const QStringList shown = m_mailFiles.value(1).split("; ");
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown[0], pdf);
        // Starts at 1 because entry 0 is the PDF in both lists, so the same index fits shown and
        // expected.
        for (int i = 1; i < 4; ++i) {
            QVERIFY2(shown[i].startsWith(folder + "/"), qPrintable(shown[i]));
            QCOMPARE(QFileInfo(shown[i]).fileName(), expected[i].name);
        }
    }

    void sendOnEpostSendsOneMessagePerTickedRecipient()
    {
        if (!maildir::serversRun())
            QSKIP("no test mail servers");
        answerMailWindows();
        pageTo(1);
        openReport();
        // Customer, supplier and others are added to the case handler, who is ticked from the
        // start.
        for (QCheckBox *b : {m_report->CheckBox6, m_report->CheckBox7, m_report->CheckBox9})
            tick(b);
        m_report->eAndre->clear();
        // Two addresses in the one field make one message with two recipients, so four messages
        // are expected and not five.
        const QString others = mail("andre1") + "," + mail("andre2");
        QTest::keyClicks(m_report->eAndre, others);
        const QString text = reportText();
        QTest::mouseClick(m_report->BitBtn3, Qt::LeftButton);
        QCOMPARE(m_mailWindows, (QStringList{mail("alfa"), mail("bo"), mail("kari"), others}));
        // What was typed is kept in the setting and replaces the address init() wrote there.
        QCOMPARE(ReadSetting("ReklamasjonEpost"), others);

        const auto got = maildir::read(m_tok);
        QCOMPARE(got.size(), 4);
        QSet<QString> recipients;
        for (const auto &m : got) {
            // Collected as a set, since the messages may be read back in another order than they
            // were sent.
            recipients << m.rcpt.join(',');
            QCOMPARE(m.subject, QStringLiteral("Status reklamasjon nr. 1 fra Myrvang Mek AS"));
            // The body is the report as it stood before the click, with one line feed added at the
            // end.
            QCOMPARE(m.body, text + "\n");
            QVERIFY(m.attachments.isEmpty());
        }
        QCOMPARE(recipients, (QSet<QString>{mail("alfa"), mail("bo"), mail("kari"), others}));
    }

    void sendButtonsWaitForTheMailSender()
    {
        // Takes away the handler init() installed, before the report is shown. Printing needs no
        // mail and must stay available.
        SetSendEmailHandler({});
        pageTo(1);
        openReport();
        QVERIFY(!m_report->BitBtn2->isEnabled());
        QVERIFY(!m_report->BitBtn3->isEnabled());
        QVERIFY(m_report->BitBtn1->isEnabled());
    }
};

QTEST_MAIN(ReportWindowTest)
#include "wtest_trapportvalgform.moc"
