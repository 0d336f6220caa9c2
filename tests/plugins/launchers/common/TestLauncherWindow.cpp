// The test launcher's own part of the window: its form, page buttons and
// swipe filter, the shared item model in the model build, and play notices
// written to <root>/stub-events.log.
#include "LauncherWindow.h"

#include "MainItemsModel.h"
#include "Ui_LauncherWindow.h"
#include "ZovApplication.h"
#include "ZovRoot.h"

#include <QFile>
#include <QRadioButton>

namespace {

// Opens and closes the file on each call, so a line is on disk once the call returns; if the open
// fails, the line is dropped silently.
void logLine(const QString &line)
{
    QFile file(ZovPath(QStringLiteral("/stub-events.log")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

} // namespace

void LauncherWindow::buildForm()
{
    ui = new Ui_LauncherWindow;
    // Must run before the lines below, which use the scroll area and page layout it creates.
    ui->setupUi(this);
    m_pageScrollArea = ui->scrollArea;
#ifdef TEST_LAUNCHER_MODEL
    m_itemModel = new MainItemsModel(this);
    m_itemModel->setObjectName(QStringLiteral("itemModel"));
#endif
    updatePageIndicate();
    connect(&m_pageButtons, &QButtonGroup::idClicked, this,
            &LauncherWindow::onPageButtonClicked);
    if (m_app)
        m_app->installEventFilter(this);
}

// Can be called repeatedly: buttons are built only while the group is empty, and a page already
// selected stays selected.
void LauncherWindow::updatePageIndicate()
{
    if (m_pageButtons.buttons().isEmpty()) {
        for (int page = 0; page < Ui_LauncherWindow::PageCount; ++page) {
            auto *button = new QRadioButton(this);
            button->setObjectName(QStringLiteral("pageButton%1").arg(page));
            button->setFocusPolicy(Qt::NoFocus);
            // The page number becomes the button's id, so idClicked passes it straight to
            // onPageButtonClicked, 0 for the first page.
            m_pageButtons.addButton(button, page);
            ui->layoutPageIndicate->addWidget(button);
        }
    }
    // first() needs a non-empty list, so PageCount must be at least 1.
    if (!m_pageButtons.checkedButton())
        m_pageButtons.buttons().first()->setChecked(true);
}

void LauncherWindow::updateBackLightModeBtn()
{
}

void LauncherWindow::retranslateUi()
{
}

void LauncherWindow::onUpdatePlayState(uint fromApp, int state)
{
    logLine(QStringLiteral("Launcher playState %1 %2").arg(fromApp).arg(state));
}

void LauncherWindow::onUpdatePlayMediaName(uint fromApp, const QString &name, const QString &art)
{
    // The two-string arg() fills both places in one pass, so a title containing "%3" is logged as
    // written.
    logLine(QStringLiteral("Launcher mediaName %1 [%2] [%3]").arg(fromApp).arg(name, art));
}

void LauncherWindow::onUpdateTime()
{
}

void LauncherWindow::onModeAppChange(uint to, uint from)
{
    Q_UNUSED(to)
    Q_UNUSED(from)
}
