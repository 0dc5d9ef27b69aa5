#pragma once
// The part of the record window that shows what a complaint can be audited on: its deadline
// ("Frist"), the files kept with it ("Vedlegg") and its change history ("Historikk"). It
// follows the complaint that is current in ReklamasjonTable. Files are added by the button or
// by dropping them on the record window, opened with the desktop's handler from a private
// copy, saved elsewhere and deleted after the delete question. The history can only be read.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class AttachmentCopies;
class QTreeWidget;
class QTreeWidgetItem;
class TDataFiler;
class DbEngine;

class TSporingPanel : public QWidget {
    Q_OBJECT
public:
    explicit TSporingPanel(QWidget *parent = nullptr);
    ~TSporingPanel() override;

    static constexpr int PanelWidth = 340;

    void SetData(TDataFiler *data);
    // The complaint's number shown (0 when none).
    int Complaint() const { return m_complaint; }

    // Adds the files to the current complaint (a new one unstored is stored first); a file that
    // cannot be taken is told with its reason, the others are kept.
    void AddFiles(const QStringList &paths);
    // Files of a drag that this panel would take: local files only.
    static QStringList DroppedFiles(const class QMimeData *mime);

    // How an opened copy is handed to the desktop (the desktop's default handler).
    std::function<bool(const QString &path)> OpenWith;
    // The private copies opened so far, for as long as the panel lives.
    QString CopyFolder() const;

    QLineEdit *eFrist = nullptr;
    QTabWidget *SporFaner = nullptr;
    QTreeWidget *VedleggListe = nullptr;
    QTreeWidget *HistorikkListe = nullptr;
    QPushButton *LeggTilKnapp = nullptr;
    QPushButton *AapneKnapp = nullptr;
    QPushButton *LagreKnapp = nullptr;
    QPushButton *SlettKnapp = nullptr;

public slots:
    // Reads the current complaint's deadline, files and history again.
    void Refresh();
    void LeggTilKnappClick();
    void AapneKnappClick();
    void LagreKnappClick();
    void SlettKnappClick();
    void eFristChange();

private:
    void scheduleRefresh();
    DbEngine *engine() const;
    qint64 selectedAttachment(QString *name = nullptr) const;
    bool ensureStoredComplaint();
    void tell(const QString &heading, const QString &line);
    void fillAttachments();
    void fillHistory();
    void updateButtons();

    QPointer<TDataFiler> m_data;
    int m_complaint = 0;
    bool m_refreshPending = false;
    std::unique_ptr<AttachmentCopies> m_copies;
};
