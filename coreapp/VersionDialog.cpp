/*
 * Shows version lines that are gathered after the dialog's first paint. The constructor builds the
 * form, gives the list an empty model and registers onFirstShowEvent; that slot later reads tags,
 * helpers and two files and replaces the model's text in one call.
 */
#include "VersionDialog.h"

#include "Ui_VersionDialog.h"

#include "AppTagId.h"
#include "FirstPaintEventNotify.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovRoot.h"

#include <QStringListModel>

namespace {

// Standard output of "cat" on a file under the root; empty when it fails.
QString catFile(const QString &path)
{
    QByteArray output;
    if (RunProgram(QStringLiteral("cat"), { ZovPath(path) }, 30000, &output) != 0)
        return QString();
    return QString::fromUtf8(output);
}

} // namespace

VersionDialog::VersionDialog(QWidget *parent)
    : ZovDialog(parent, true)
    , m_ui(new Ui_VersionDialog)
    , m_model(new QStringListModel(this))
{
    m_ui->setupUi(this);
    setHideOnClickOutside(true);
    m_ui->listView->setModel(m_model);
    // Connected by name through SLOT, so renaming the slot still compiles but stops the list from
    // being filled.
    FirstPaintEventNotify::getInstance()->addNotify(this, this, SLOT(onFirstShowEvent()));
}

VersionDialog::~VersionDialog()
{
    // The form is no QObject and needs this delete; the model goes with its parent, the dialog.
    delete m_ui;
}

void VersionDialog::on_pushButton_clicked()
{
    reject();
}

void VersionDialog::onFirstShowEvent()
{
    const QString separator = QStringLiteral(" : ");
    ZovApplication *app = ZovApplication::instance();
    const QString productId = app ? app->getTag(APP_TAG_PRODUCT_ID, QString()).toString() : QString();

    QStringList lines;
    lines << tr("App Version") + separator + productId + QLatin1Char(' ') + GetAppVersionString();
    lines << tr("Hardware Info") + separator + GetHardwareInfoString();
    const QString kernel = catFile(QStringLiteral("/proc/sys/kernel/version"));
    lines << tr("System Version") + separator + SystemVersionFromKernelText(kernel, QString()).trimmed();
    // A failed read leaves the label and separator with nothing behind them.
    lines << tr("MCU Version") + separator + catFile(QStringLiteral("/tmp/mcu_version")).trimmed();
    m_model->setStringList(lines);
}
