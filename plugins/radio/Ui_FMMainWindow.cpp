/*
 * Builds the radio window's widget tree in code and holds its two style sheets. setupUi applies
 * the form skin, creates the upper area with frequency line, scale and six presets, then the
 * bottom bar, and connects slots by name at the end. Object names tie these parts together: the
 * style sheets select by them and the automatic connection matches slots with them, so renaming a
 * widget means changing both.
 */
#include "Ui_FMMainWindow.h"

#include "QZovSlider.h"
#include "StationLabel.h"

#include <QMetaObject>

namespace {

// What both skins share: the pictures of the buttons, the RDS panel and the
// frequency texts.
#define TUNERIX_COMMON_STYLE \
    "#centralWidget{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #1b2433,stop:1 #07090d);}" \
    "#centralWidget QLabel{color:#f0f0f0;}" \
    "#txtFrequency{font-size:54px;}" \
    "#txtFrequency2{font-size:30px;}" \
    "#txtRDSName{font-size:32px;}" \
    "#txtPTYName,#txtST,#txtLOC,#labAF,#labTA,#labTPFlag,#txtFMMode,#txtHz{font-size:20px;}" \
    "#txtST,#txtLOC,#labAF,#labTA,#labTPFlag{color:#ff9a2e;}" \
    "#btnPreStep{border-image:url(:/tunerix/left_n.png);}" \
    "#btnPreStep:pressed{border-image:url(:/tunerix/left_h.png);}" \
    "#btnNextStep{border-image:url(:/tunerix/right_n.png);}" \
    "#btnNextStep:pressed{border-image:url(:/tunerix/right_h.png);}" \
    "#sliderFrequency::groove:horizontal{border-image:url(:/tunerix/kedu.png);background:transparent;height:36px;margin:0px;}" \
    "#sliderFrequency::handle:horizontal{background:#ff2020;width:4px;margin:0px;}" \
    "#sliderFrequency::sub-page:horizontal,#sliderFrequency::add-page:horizontal{background:transparent;}" \
    "#bottomPanel{background-color:rgba(0,0,0,120);}" \
    "#bottomPanel QPushButton{border:none;background:transparent;}" \
    "#btnSearch{border-image:url(:/tunerix/btn_liulan_n.png);}" \
    "#btnSearch:pressed{border-image:url(:/tunerix/btn_liulan_h.png);}" \
    "#btnBnd{border-image:url(:/tunerix/btn_band_n.png);}" \
    "#btnBnd:pressed{border-image:url(:/tunerix/btn_band_h.png);}" \
    "#btnPreStation{border-image:url(:/tunerix/btn_shangyiqu_n.png);}" \
    "#btnPreStation:pressed{border-image:url(:/tunerix/btn_shangyiqu_h.png);}" \
    "#btnNextStation{border-image:url(:/tunerix/btn_xiayiqu_n.png);}" \
    "#btnNextStation:pressed{border-image:url(:/tunerix/btn_xiayiqu_h.png);}" \
    "#btnLoc{border-image:url(:/tunerix/btn_loc_n.png);}" \
    "#btnLoc:pressed{border-image:url(:/tunerix/btn_loc_h.png);}" \
    "#btnLiti{border-image:url(:/tunerix/btn_litisheng_n.png);}" \
    "#btnLiti:pressed{border-image:url(:/tunerix/btn_litisheng_h.png);}" \
    "#btnEq{border-image:url(:/tunerix/btn_eq_n.png);}" \
    "#btnEq:pressed{border-image:url(:/tunerix/btn_eq_h.png);}" \
    "#bottomPanel QPushButton:disabled{border-image:none;}" \
    "#widgetRDS{border-image:url(:/tunerix/taaf_di.png);}" \
    "#btnAF,#btnTA,#btnPTY{border:none;background:transparent;color:#f0f0f0;font-size:18px;}" \
    "#btnAF:pressed,#btnTA:pressed,#btnPTY:pressed" \
    "{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #ffb347,stop:1 #e86a00);}"

// The shared rules are joined in front as adjacent string literals. Checked sets only the border
// and pressed only the background, so a checked preset that is held down shows both. A preset's
// text is drawn by its child QLabel, so the 24px rule sets its size, not the 26px of the button.
const char kFormStyle[] =
    TUNERIX_COMMON_STYLE
    "#bottomPanel{border-top:2px solid rgb(215,100,100);}"
    "StationLabel{background-color:rgba(0,0,0,110);border:2px solid rgb(200,200,200);"
    "border-radius:6px;color:#f0f0f0;font-size:26px;}"
    "StationLabel QLabel{font-size:24px;}"
    "StationLabel:checked{border:3px solid #ff8000;}"
    "StationLabel:pressed{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #ffb347,stop:1 #e86a00);}";

// Here checked and pressed share one picture, so the two states look alike. Sizes are in points
// and follow the screen's resolution: 22pt is about 29 pixels at 96 dpi.
const char kCarT909Style[] =
    TUNERIX_COMMON_STYLE
    "#bottomPanel{border-top:2px solid rgb(25,27,39);}"
    "StationLabel{border-image:url(:/tunerix/btn_anniu_n.png);background:transparent;border:none;"
    "color:#f0f0f0;font-size:22pt;}"
    "StationLabel QLabel{font-size:22pt;}"
    "StationLabel:checked,StationLabel:pressed{border-image:url(:/tunerix/btn_anniu_h.png);}";

// The text format stays automatic, so a caller that shows foreign text has to set plain text
// itself, as setupUi does for txtRDSName.
QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setText(text);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Expanding both ways lets a layout share its room among such buttons; stepButton overrides this
// with a fixed size.
QPushButton *button(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return b;
}

// A 57 x 57 step button that does not repeat.
QPushButton *stepButton(QWidget *parent, const char *name)
{
    QPushButton *b = button(parent, name);
    b->setFixedSize(57, 57);
    b->setAutoRepeat(false);
    return b;
}

// Stacks two labels without a gap. A null top gives a column of one label, and a width of 0 or
// less leaves the widths to the layout. The result has no parent yet: the caller must add it to
// another layout, which then owns it.
QVBoxLayout *column(const char *name, QLabel *top, QLabel *bottom, int width)
{
    auto *layout = new QVBoxLayout;
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(0);
    if (top)
        layout->addWidget(top);
    layout->addWidget(bottom);
    if (width > 0) {
        if (top)
            top->setFixedWidth(width);
        bottom->setFixedWidth(width);
    }
    return layout;
}

} // namespace

// The text is a static array: the caller must not free it.
const char *Ui_FMMainWindow::formStyleSheet()
{
    return kFormStyle;
}

// setupUi installs the form skin, so this one has to be set on the window after that call.
const char *Ui_FMMainWindow::carT909StyleSheet()
{
    return kCarT909Style;
}

// The window must not be null and should be set up once, since a second call would build a second
// tree. The widgets are freed with the window through Qt's parent chain.
void Ui_FMMainWindow::setupUi(QMainWindow *window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("FMMainWindow"));
    window->resize(800, 480);
    // Set on the window, so it also reaches the widgets created below.
    window->setStyleSheet(QLatin1String(kFormStyle));

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    verticalLayoutWidget_2 = new QWidget(centralWidget);
    verticalLayoutWidget_2->setObjectName(QStringLiteral("verticalLayoutWidget_2"));
    // Placed by hand, not by a layout, so this area does not follow a resize of the window.
    verticalLayoutWidget_2->setGeometry(QRect(0, 0, 800, 380));
    // Built on the widget, this becomes its own layout; the nested ones start without a parent and
    // are adopted by addLayout.
    layoutMain = new QVBoxLayout(verticalLayoutWidget_2);
    layoutMain->setObjectName(QStringLiteral("layoutMain"));
    layoutMain->setSpacing(15);
    // The top margin leaves 305 of the 380 pixels for the content.
    layoutMain->setContentsMargins(0, 75, 0, 0);

    horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    layoutCenter = new QVBoxLayout;
    layoutCenter->setObjectName(QStringLiteral("layoutCenter"));
    layoutCenter->setSpacing(4);
    // The side margins leave 680 of the 800 pixels for each row.
    layoutCenter->setContentsMargins(60, 0, 60, 0);

    // The frequency line.
    layoutTop = new QHBoxLayout;
    layoutTop->setObjectName(QStringLiteral("layoutTop"));
    layoutTop->setSpacing(20);
    btnPreStep = stepButton(verticalLayoutWidget_2, "btnPreStep");
    layoutTop->addWidget(btnPreStep);
    txtST = label(verticalLayoutWidget_2, "txtST", QStringLiteral("ST"));
    txtLOC = label(verticalLayoutWidget_2, "txtLOC", QStringLiteral("LOC"));
    // Fixed widths keep the middle from shifting when a text changes. The left side (57, 56, 42)
    // mirrors the right (42, 56, 57), which keeps the frequency centred.
    verticalLayout = column("verticalLayout", txtST, txtLOC, 56);
    layoutTop->addLayout(verticalLayout);
    labAF = label(verticalLayoutWidget_2, "labAF", QStringLiteral("AF"));
    labTA = label(verticalLayoutWidget_2, "labTA", QStringLiteral("TA"));
    verticalLayout_3 = column("verticalLayout_3", labAF, labTA, 42);
    layoutTop->addLayout(verticalLayout_3);
    txtPTYName = label(verticalLayoutWidget_2, "txtPTYName", QString());
    txtRDSName = label(verticalLayoutWidget_2, "txtRDSName", QString());
    txtRDSName->setTextFormat(Qt::PlainText);   // names come from the stations
    txtFrequency = label(verticalLayoutWidget_2, "txtFrequency", QStringLiteral("87.50"));
    // A widget's own sheet beats the window's, so this 22px replaces the 54px set for
    // txtFrequency; the colour still comes from the window.
    txtFrequency->setStyleSheet(QStringLiteral("font-size:22px"));
    txtFrequency->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    verticalLayout_5 = new QVBoxLayout;
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
    verticalLayout_5->setSpacing(0);
    verticalLayout_5->addWidget(txtPTYName);
    verticalLayout_5->addWidget(txtRDSName);
    verticalLayout_5->addWidget(txtFrequency);
    // Only this column stretches. It gets what the fixed parts and the six gaps leave: 680 - 310 -
    // 120 = 250 pixels.
    layoutTop->addLayout(verticalLayout_5, 1);
    labLitiFlag = label(verticalLayoutWidget_2, "labLitiFlag", QString());
    // The label has no text to give it a size, so the picture needs this one. column() sets the
    // width again, so both must stay at 42.
    labLitiFlag->setFixedSize(42, 26);
    labLitiFlag->setStyleSheet(QStringLiteral("#labLitiFlag{background-image:url(:/tunerix/litiicon.png);}"));
    labTPFlag = label(verticalLayoutWidget_2, "labTPFlag", QStringLiteral("TP"));
    verticalLayout_4 = column("verticalLayout_4", labLitiFlag, labTPFlag, 42);
    layoutTop->addLayout(verticalLayout_4);
    txtFMMode = label(verticalLayoutWidget_2, "txtFMMode", QStringLiteral("FM"));
    txtHz = label(verticalLayoutWidget_2, "txtHz", QStringLiteral("MHz"));
    verticalLayout_2 = column("verticalLayout_2", txtFMMode, txtHz, 56);
    layoutTop->addLayout(verticalLayout_2);
    btnNextStep = stepButton(verticalLayoutWidget_2, "btnNextStep");
    layoutTop->addWidget(btnNextStep);
    layoutCenter->addLayout(layoutTop);

    sliderFrequency = new QZovSlider(Qt::Horizontal, verticalLayoutWidget_2);
    sliderFrequency->setObjectName(QStringLiteral("sliderFrequency"));
    // For display only: disabled and without focus it takes no mouse or key input, so its value
    // changes only from code.
    sliderFrequency->setEnabled(false);
    sliderFrequency->setFocusPolicy(Qt::NoFocus);
    // Equal limits fix the height at the 36px of the groove in the common style; change them
    // together.
    sliderFrequency->setMinimumHeight(36);
    sliderFrequency->setMaximumHeight(36);
    sliderFrequency->setRange(0, 200);
    sliderFrequency->setPageStep(10);
    sliderFrequency->setTickPosition(QSlider::TicksAbove);
    sliderFrequency->setTickInterval(5);
    layoutCenter->addWidget(sliderFrequency);

    // The preset buttons.
    gridLayoutFreqs = new QGridLayout;
    gridLayoutFreqs->setObjectName(QStringLiteral("gridLayoutFreqs"));
    gridLayoutFreqs->setHorizontalSpacing(36);
    gridLayoutFreqs->setVerticalSpacing(26);
    // Of 680 pixels these margins and two gaps of 36 leave 598, about 199 for each of three
    // columns, which is above the 186 minimum below.
    gridLayoutFreqs->setContentsMargins(5, 15, 5, 15);
    StationLabel **stations[6] = { &btnStation1, &btnStation2, &btnStation3,
                                   &btnStation4, &btnStation5, &btnStation6 };
    // The array order must match the numbers in the object names. For i = 4, btnStation5 lands in
    // row 1, column 1, counted from 0.
    for (int i = 0; i < 6; ++i) {
        auto *station = new StationLabel(verticalLayoutWidget_2);
        station->setObjectName(QStringLiteral("btnStation%1").arg(i + 1));
        station->setMinimumSize(186, 50);
        *stations[i] = station;
        gridLayoutFreqs->addWidget(station, i / 3, i % 3);
    }
    layoutCenter->addLayout(gridLayoutFreqs);
    // Takes the spare height, so the rows above stay together at the top.
    layoutCenter->addStretch(1);
    horizontalLayout_3->addLayout(layoutCenter);
    layoutMain->addLayout(horizontalLayout_3, 1);

    // The bottom bar.
    bottomPanel = new QWidget(centralWidget);
    bottomPanel->setObjectName(QStringLiteral("bottomPanel"));
    bottomPanel->setMinimumHeight(98);
    // Lets the style paint the background and top border that the style sheets give this plain
    // QWidget.
    bottomPanel->setAttribute(Qt::WA_StyledBackground, true);
    // No layout manages this widget or the panel around it, so neither follows a window resize by
    // itself.
    horizontalLayoutWidget_2 = new QWidget(bottomPanel);
    horizontalLayoutWidget_2->setObjectName(QStringLiteral("horizontalLayoutWidget_2"));
    layoutBottomBar = new QHBoxLayout(horizontalLayoutWidget_2);
    layoutBottomBar->setObjectName(QStringLiteral("layoutBottomBar"));
    layoutBottomBar->setSpacing(30);
    layoutBottomBar->setContentsMargins(20, 15, 20, 15);
    // These buttons carry no text; their pictures come from the style sheet by object name. The
    // disabled rule there removes the picture, so a disabled button goes blank but keeps its place
    // in the bar.
    btnSearch = button(horizontalLayoutWidget_2, "btnSearch");
    btnBnd = button(horizontalLayoutWidget_2, "btnBnd");
    btnPreStation = button(horizontalLayoutWidget_2, "btnPreStation");
    btnPreStation->setAutoRepeat(false);
    // The delay and interval have no effect while auto-repeat is off.
    btnPreStation->setAutoRepeatDelay(1000);
    btnPreStation->setAutoRepeatInterval(250);
    btnNextStation = button(horizontalLayoutWidget_2, "btnNextStation");
    // Auto-repeat on with delays no press lasts: it never repeats.
    btnNextStation->setAutoRepeat(true);
    btnNextStation->setAutoRepeatDelay(999999);
    btnNextStation->setAutoRepeatInterval(999999);
    btnLoc = button(horizontalLayoutWidget_2, "btnLoc");
    btnLiti = button(horizontalLayoutWidget_2, "btnLiti");
    btnEq = button(horizontalLayoutWidget_2, "btnEq");
    // The list order is the order from left to right. At a width of 800, margins and gaps leave
    // 580 pixels, about 83 for each of the seven.
    for (QPushButton *b : { btnSearch, btnBnd, btnPreStation, btnNextStation, btnLoc, btnLiti, btnEq })
        layoutBottomBar->addWidget(b);

    // The window takes ownership of the whole tree here.
    window->setCentralWidget(centralWidget);
    // Must stay last: it searches the children that exist and are named by now. A window slot
    // on_btnSearch_clicked(), for example, is connected to btnSearch only because that button
    // already has its name.
    QMetaObject::connectSlotsByName(window);
}
