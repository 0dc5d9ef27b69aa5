#pragma once
// The record navigator: ten buttons (first, prior, next, last, insert, delete, edit, post,
// cancel, refresh) that act on the table of a data source, enabled as the table's position
// and state allow. A before-action hook runs before every button's action and may stop it
// with Abort(); the Click signal follows the action.
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "datasource.h"
#include "table.h"

class QToolButton;

class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum NavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
    Q_ENUM(NavigateBtn)
    static constexpr int ButtonCount = 10;

    explicit DBNavigator(QWidget *parent = nullptr);

    void SetDataSource(DataSource *source);
    DataSource *Source() const { return m_source; }

    QToolButton *Button(NavigateBtn button) const { return m_buttons[button]; }

    // Which buttons are there; all ten unless told.
    void SetVisibleButtons(const QList<NavigateBtn> &buttons);
    bool ButtonVisible(NavigateBtn button) const;

    // One hint per button in button order; an empty or missing entry keeps the default.
    QStringList Hints() const { return m_hints; }
    void SetHints(const QStringList &hints);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool show);

    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);

    // Whether delete asks first (OnConfirmDelete, or a yes/no box when unset).
    bool ConfirmDelete() const { return m_confirmDelete; }
    void SetConfirmDelete(bool confirm) { m_confirmDelete = confirm; }
    std::function<bool()> OnConfirmDelete;

    // Runs before the action of every button; Abort() in it stops the action.
    std::function<void(NavigateBtn)> BeforeAction;

    // What a click on the button does (also callable without a click).
    void BtnClick(NavigateBtn button);

    static QStringList DefaultHints();
    // The hints every navigator of this program shows, in button order.
    static QStringList ProgramHints();

signals:
    void Click(DBNavigator::NavigateBtn button);

private:
    void updateButtons();
    void applyHints();

    QPointer<DataSource> m_source;
    QToolButton *m_buttons[ButtonCount] = {};
    QStringList m_hints;
    bool m_showHint = false;
    bool m_flat = false;
    bool m_confirmDelete = true;
};
