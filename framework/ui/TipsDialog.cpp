/*
 * Builds a small frameless dialog by hand, with a picture on the left and a centred, word-wrapped
 * text beside it. The constructor creates the widgets at fixed design sizes, scales the dialog,
 * the picture and the layout, and starts without a picture. Callers fill it through setTips and
 * setTipsImage. On a resize the holder widget is stretched over the dialog, so its layout follows.
 */
#include "TipsDialog.h"

#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>

TipsDialog::TipsDialog(QWidget *parent)
    : ZovDialog(parent, true)
    , m_ui(new Form)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setupUi();

    // setupUi must have run by now: size() reads what it set, and the label and layout scaled here
    // are created there.
    const float scale = getUIScaleWith800x480();
    resize(getUIScaleSize(size(), scale));
    setUIScaleSize(m_ui->imgTips, scale);
    setUILayoutMarginsAndSpaceScale(m_ui->horizontalLayout, scale);

    setTipsImage(QString());
    // The layout stays on its holder widget, which follows the dialog's size.
}

TipsDialog::~TipsDialog()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete m_ui;
}

void TipsDialog::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TipsDialog"));
    resize(420, 220);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowTitle(QString());
    setStyleSheet(QStringLiteral("#btnClose{background-image:url(:/images/guanbi_n.png)}\n"
                                 "#btnClose:pressed{background-image:url(:/images/guanbi_h.png)}"));

    m_ui->horizontalLayoutWidget = new QWidget(this);
    m_ui->horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
    m_ui->horizontalLayoutWidget->setGeometry(QRect(0, 0, 420, 220));
    m_ui->horizontalLayout = new QHBoxLayout(m_ui->horizontalLayoutWidget);
    m_ui->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_ui->horizontalLayout->setSpacing(20);
    m_ui->horizontalLayout->setContentsMargins(20, 20, 20, 20);

    m_ui->imgTips = new QLabel(m_ui->horizontalLayoutWidget);
    m_ui->imgTips->setObjectName(QStringLiteral("imgTips"));
    m_ui->imgTips->setMinimumSize(98, 106);
    m_ui->imgTips->setMaximumSize(98, 106);
    m_ui->horizontalLayout->addWidget(m_ui->imgTips);

    m_ui->txtTips = new QLabel(m_ui->horizontalLayoutWidget);
    m_ui->txtTips->setObjectName(QStringLiteral("txtTips"));
    m_ui->txtTips->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_ui->txtTips->setScaledContents(false);
    m_ui->txtTips->setAlignment(Qt::AlignCenter);
    m_ui->txtTips->setWordWrap(true);
    m_ui->horizontalLayout->addWidget(m_ui->txtTips);

    QMetaObject::connectSlotsByName(this);
}

void TipsDialog::setTips(const QString &text)
{
    // Found by object name, so a name other than the one given in setupUi would silently drop the
    // text.
    if (auto *label = findChild<QLabel *>(QStringLiteral("txtTips")))
        label->setText(text);
}

void TipsDialog::setTipsImage(const QString &path)
{
    // The pixmap is loaded only to test the path; the style sheet then draws the picture from the
    // path itself.
    if (!path.isEmpty() && !QPixmap(path).isNull()) {
        m_ui->imgTips->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(path));
        m_ui->imgTips->show();
        return;
    }
    // A hidden label takes no room in the layout, so the text gets the full width.
    m_ui->imgTips->hide();
    m_ui->imgTips->setStyleSheet(QString());
}

void TipsDialog::resizeEvent(QResizeEvent *event)
{
    // The holder is null until setupUi has created it. The base's resizeEvent is not called, so
    // the centring is done here.
    if (QWidget *holder = m_ui ? m_ui->horizontalLayoutWidget : nullptr)
        holder->resize(event->size());
    ZovWindowManager::setWidgetCenterScreen(this);
}
