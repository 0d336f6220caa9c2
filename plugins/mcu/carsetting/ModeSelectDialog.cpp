/*
 * Shows a strip of mode-app icons and picks the highlighted one once the user stops moving.
 * setModeAppList fills the model and a parallel id list, setVisible highlights the app in use, and
 * modeAppSwitch steps on. One single-shot timer ties these together: opening, stepping and a
 * changed selection restart it, and its timeout emits the choice and hides the strip. The list
 * should be set before the strip is shown, since an empty one leaves nothing to select.
 */
#include "ModeSelectDialog.h"

#include "AppIdDefine.h"
#include "Ui_ModeSelectDialog.h"
#include "ZovApplication.h"
#include "ZovWindowManager.h"

#include <QDebug>
#include <QIcon>
#include <QStandardItem>

namespace {

int s_selectTimeoutMs = 2000;
const unsigned kAppRadioWindow = 612;

} // namespace

void ModeSelectDialog::setSelectTimeout(int milliseconds)
{
    s_selectTimeoutMs = milliseconds;
}

ModeSelectDialog::ModeSelectDialog(QWidget *parent)
    : ZovDialog(parent, true)
    , ui(new Ui_ModeSelectDialog)
{
    ui->setupUi(this);
    m_selectTimer.setInterval(s_selectTimeoutMs);
    m_selectTimer.setSingleShot(true);
    setHideOnClickOutside(true);
    connect(&m_selectTimer, &QTimer::timeout, this, &ModeSelectDialog::onSelectTimeout);
    connect(ui->listView, &ZovListView::onSelectChange, this, &ModeSelectDialog::on_listView_onSelectChanged);
}

ModeSelectDialog::~ModeSelectDialog()
{
    delete ui;
}

QString ModeSelectDialog::getModeIconPath(unsigned appId)
{
    const char *name;
    switch (appId) {
    case APP_ID_MUSIC: name = "mode_music_h.png"; break;
    case APP_ID_BLUETOOTH: name = "mode_bt_h.png"; break;
    case APP_ID_CARPLAY: name = "mode_carplay_h.png"; break;
    case APP_ID_CARLIFE: name = "mode_carlife_h.png"; break;
    case APP_ID_VIDEO: name = "mode_video_h.png"; break;
    case APP_ID_MIRRORING: name = "mode_mirroring_h.png"; break;
    case APP_ID_ANDROID_AUTO: name = "mode_aauto_h.png"; break;
    case kAppRadioWindow: name = "mode_radio_h.png"; break;
    default: return QString();
    }
    return QStringLiteral(":/resources/xbs_honda/mode/") + QLatin1String(name);
}

// Row n of the model and entry n of m_ids always describe the same app, because an id without an
// icon is skipped before either is extended. onSelectTimeout relies on this to turn a row into an
// id.
void ModeSelectDialog::setModeAppList(QList<unsigned int> ids)
{
    if (!m_ids.isEmpty())
        m_model.removeRows(0, m_model.rowCount());
    m_ids.clear();
    for (unsigned id : qAsConst(ids)) {
        const QString path = getModeIconPath(id);
        if (path.isEmpty())
            continue;
        QIcon icon;
        icon.addPixmap(QPixmap(path), QIcon::Normal, QIcon::Off);
        QString selected = path;
        // The selected picture differs only in its suffix: mode_bt_h.png becomes mode_bt_n.png.
        selected.replace(QLatin1String("_h.png"), QLatin1String("_n.png"), Qt::CaseSensitive);
        icon.addPixmap(QPixmap(selected), QIcon::Selected, QIcon::Off);
        m_model.appendRow(new QStandardItem(icon, QString()));
        m_ids << id;
    }
    if (!ui->listView->model())
        ui->listView->setModel(&m_model);
}

int ModeSelectDialog::currentRow() const
{
    const QModelIndex index = ui->listView->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void ModeSelectDialog::selectRow(int row)
{
    ui->listView->setCurrentIndex(m_model.index(row, 0));
}

void ModeSelectDialog::setVisible(bool visible)
{
    if (!visible) {
        ZovDialog::setVisible(false);
        // Stopping the timer here makes every way of hiding through this method cancel the pending
        // choice.
        m_selectTimer.stop();
        return;
    }
    ZovDialog::setVisible(true);
    m_selectTimer.start(s_selectTimeoutMs);

    unsigned cur = ZovWindowManager::getCurWindowAppId();
    // Only APP_ID_MIRRORING has an icon, so the second mirroring id is mapped to it before the
    // lookup.
    if (cur == APP_ID_MIRRORING2)
        cur = APP_ID_MIRRORING;
    const unsigned mode = ZovApplication::instance()->getCurModeApp();
    unsigned target = cur;
    // When the front window has no icon, such as a settings page, the current mode app is
    // highlighted instead, unless that is the main app. If the target is still not in the list,
    // indexOf gives -1 and row 0 is taken.
    if (!m_ids.contains(cur) && mode != APP_ID_MAIN)
        target = mode;
    if (m_ids.isEmpty())
        return;
    const int row = m_ids.indexOf(target);
    selectRow(row < 0 ? 0 : row);
}

void ModeSelectDialog::modeAppSwitch()
{
    if (!isVisible())
        return;
    const int row = currentRow();
    const int count = m_model.rowCount();
    // With four rows, row 3 wraps to 0; no current row (-1) also starts at 0.
    if (count > 0)
        selectRow(row < 0 || row + 1 >= count ? 0 : row + 1);
    m_selectTimer.start(s_selectTimeoutMs);
}

void ModeSelectDialog::on_listView_indexesMoved(const QModelIndexList &)
{
}

void ModeSelectDialog::on_listView_activated(const QModelIndex &)
{
}

void ModeSelectDialog::on_listView_entered(const QModelIndex &)
{
}

void ModeSelectDialog::on_listView_onSelectChanged(const QModelIndex &current, const QModelIndex &previous)
{
    qDebug() << "ModeSelectDialog: selection" << current << "from" << previous;
    if (isVisible())
        m_selectTimer.start(s_selectTimeoutMs);
}

void ModeSelectDialog::onSelectTimeout()
{
    const int row = currentRow();
    // The id is emitted before hiding, because the visibility test must still hold. A strip
    // without a valid row just closes.
    if (row >= 0 && isVisible() && row < m_ids.size())
        emit modeSelectChange(m_ids.at(row));
    setVisible(false);
}
