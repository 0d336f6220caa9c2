/*
 * Builds the widget tree, sizes and pictures of a fixed-size button panel. setupUi makes the
 * central widget with its style sheet first, fills mainLayout from top to bottom through the
 * helpers row, column and button, and binds the slots by name last. The style sheet finds a button
 * by its object name, so that one string ties it to both its pictures and its slot and must change
 * in all places together. The class deletes nothing itself: Qt's parent tree owns the widgets and
 * layouts, and the public pointers can be used from setupUi until that tree is destroyed.
 */
#pragma once

#include <QBoxLayout>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QWidget>

// Form of the radio panel, laid out for 1024x600 and not scaled: a row of
// six buttons on top and at the bottom; between them a column of three on
// the left and a 2x2 block (prev, next / back, menu) centred in the free
// space, which the knob covers. The window sets mainLayout as the central
// widget's layout; the buttons' object names bind its on_btn..._clicked
// slots.
class Ui_HondaRadioWindow
{
public:
    // All pointers stay null until setupUi runs. They are plain observers of objects owned by the
    // window's tree, so they dangle once the window or its central widget is deleted.
    QWidget *centralwidget = nullptr;
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *mainLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *btnDISP = nullptr;
    QPushButton *btnFM = nullptr;
    QPushButton *btnAM = nullptr;
    QPushButton *btnNavi = nullptr;
    QPushButton *btnAUX = nullptr;
    QPushButton *btnSettings = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QPushButton *btnLight = nullptr;
    QPushButton *btnPower = nullptr;
    QPushButton *btnHome = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QPushButton *btnPre = nullptr;
    QPushButton *btnBack = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnMenu = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *btnNum1 = nullptr;
    QPushButton *btnNum2 = nullptr;
    QPushButton *btnNum3 = nullptr;
    QPushButton *btnNum4 = nullptr;
    QPushButton *btnNum5 = nullptr;
    QPushButton *btnNum6 = nullptr;

    // The central widget's style sheet: the background and, per button, its
    // normal and pressed picture from the Orvan-L5 bundle.
    static QString styleSheet()
    {
        // One line of the picture table. The property decides how a picture meets the button's
        // size: border-image stretches it to fill the button, while background-image draws it at
        // its own size, so those pictures must match the fixed sizes given in setupUi.
        struct Rule { const char *name; const char *property; const char *normal; const char *pressed; };
        // Both picture names are spelled out because they do not follow one pattern: btnSettings
        // ends in settings_down, and btnKnob pairs movknobex_normal with movknob_pressed. This
        // form creates no btnKnob; its entry applies to a button of that object name placed below
        // the central widget.
        static const Rule rules[] = {
            { "btnDISP", "border-image", "disp_normal", "disp_pressed" },
            { "btnFM", "border-image", "fm_normal", "fm_pressed" },
            { "btnAM", "border-image", "am_normal", "am_pressed" },
            { "btnNavi", "border-image", "navi_normal", "navi_pressed" },
            { "btnAUX", "border-image", "aux_normal", "aux_pressed" },
            { "btnSettings", "border-image", "settings_normal", "settings_down" },
            { "btnNum1", "border-image", "one_normal", "one_pressed" },
            { "btnNum2", "border-image", "two_normal", "two_pressed" },
            { "btnNum3", "border-image", "three_normal", "three_pressed" },
            { "btnNum4", "border-image", "four_normal", "four_pressed" },
            { "btnNum5", "border-image", "five_normal", "five_pressed" },
            { "btnNum6", "border-image", "six_normal", "six_pressed" },
            { "btnLight", "background-image", "light_normal", "light_pressed" },
            { "btnPower", "background-image", "power_small_normal", "power_small_pressed" },
            { "btnHome", "background-image", "home_normal", "home_pressed" },
            { "btnPre", "background-image", "prev_normal", "prev_pressed" },
            { "btnNext", "background-image", "next_normal", "next_pressed" },
            { "btnBack", "background-image", "back_normal", "back_pressed" },
            { "btnMenu", "background-image", "menu_normal", "menu_pressed" },
            { "btnKnob", "background-image", "movknobex_normal", "movknob_pressed" },
        };
        // The id selector keeps the background on the central widget alone; a bare property would
        // also reach the children, and each would paint the picture again.
        QString sheet = QStringLiteral("#centralwidget{background-image: url(:/resources/xbs_honda/background.png);}");
        // Without a border of their own the buttons would get the style's
        // native frame and fill around their pictures.
        sheet += QStringLiteral("#centralwidget QPushButton{border: none;}");
        // Each entry adds two rules. For btnFM they are #btnFM with border-image fm_normal.png and
        // the same selector in its pressed state with fm_pressed.png. The four values go into one
        // arg call, which fills all the places in a single pass, so %1 and %2 can serve both
        // rules.
        for (const Rule &rule : rules) {
            sheet += QStringLiteral("#%1{%2: url(:/resources/xbs_honda/%3.png);}"
                                    "#%1::pressed{%2: url(:/resources/xbs_honda/%4.png);}")
                             .arg(QLatin1String(rule.name), QLatin1String(rule.property),
                                  QLatin1String(rule.normal), QLatin1String(rule.pressed));
        }
        // The result is one sheet for the whole panel. Set on the central widget, it also covers
        // descendants created later, which is why setupUi can apply it before any button exists.
        return sheet;
    }

    // Call it once per window, with a non-null pointer. A second call would build another tree and
    // overwrite the pointers, and setCentralWidget would delete the first tree.
    void setupUi(QMainWindow *HondaRadioWindow)
    {
        // A name the caller has already given the window is kept.
        if (HondaRadioWindow->objectName().isEmpty())
            HondaRadioWindow->setObjectName(QStringLiteral("HondaRadioWindow"));
        centralwidget = new QWidget(HondaRadioWindow);
        centralwidget->setObjectName(QStringLiteral("centralwidget"));
        centralwidget->setStyleSheet(styleSheet());

        // The container is the parent of every button made by the button helper and the first
        // owner of mainLayout. Its geometry is set by hand, as no layout manages it inside the
        // central widget.
        verticalLayoutWidget = new QWidget(centralwidget);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        verticalLayoutWidget->setGeometry(QRect(0, 0, 1030, 600));
        mainLayout = new QVBoxLayout(verticalLayoutWidget);
        mainLayout->setObjectName(QStringLiteral("mainLayout"));
        mainLayout->setSpacing(0);
        // Across 1024 pixels the side margins leave 1024 - 68 = 956, and six buttons of 159 need
        // 954. Wider margins or buttons would no longer fit the row.
        mainLayout->setContentsMargins(34, 24, 34, 24);

        horizontalLayout = row(QStringLiteral("horizontalLayout"));
        btnDISP = button(horizontalLayout, QStringLiteral("btnDISP"), 159, 82);
        btnFM = button(horizontalLayout, QStringLiteral("btnFM"), 159, 82);
        btnAM = button(horizontalLayout, QStringLiteral("btnAM"), 159, 82);
        btnNavi = button(horizontalLayout, QStringLiteral("btnNavi"), 159, 82);
        btnAUX = button(horizontalLayout, QStringLiteral("btnAUX"), 159, 82);
        btnSettings = button(horizontalLayout, QStringLiteral("btnSettings"), 159, 82);
        mainLayout->addLayout(horizontalLayout);

        horizontalLayout_3 = row(QStringLiteral("horizontalLayout_3"));
        // The column needs 112 + 147 + 118 = 377 pixels in height. The middle row has 600 - 48 - 2
        // * 82 = 388, so 11 are left to spread.
        verticalLayout_2 = column(QStringLiteral("verticalLayout_2"));
        btnLight = button(verticalLayout_2, QStringLiteral("btnLight"), 147, 112);
        btnPower = button(verticalLayout_2, QStringLiteral("btnPower"), 147, 147);
        btnHome = button(verticalLayout_2, QStringLiteral("btnHome"), 147, 118);
        horizontalLayout_3->addLayout(verticalLayout_2);

        horizontalLayout_4 = row(QStringLiteral("horizontalLayout_4"));
        // The expanding spacers at both ends of this row share the spare width equally and so
        // centre the block. The pairs above and below the buttons in its two columns do the same
        // for the height. Each layout takes ownership of the spacers added to it.
        horizontalLayout_4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout_3 = column(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        btnPre = button(verticalLayout_3, QStringLiteral("btnPre"), 314, 153);
        btnBack = button(verticalLayout_3, QStringLiteral("btnBack"), 314, 153);
        verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_4->addLayout(verticalLayout_3);
        verticalLayout_4 = column(QStringLiteral("verticalLayout_4"));
        verticalLayout_4->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        btnNext = button(verticalLayout_4, QStringLiteral("btnNext"), 314, 153);
        btnMenu = button(verticalLayout_4, QStringLiteral("btnMenu"), 314, 153);
        verticalLayout_4->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_4->addLayout(verticalLayout_4);
        horizontalLayout_4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        horizontalLayout_3->addLayout(horizontalLayout_4);
        // Item 1 is the 2x2 block, which gets the width the button column does not need. The
        // stretch must be set after both items are added, since an index that does not exist yet
        // is ignored.
        horizontalLayout_3->setStretch(1, 1);
        mainLayout->addLayout(horizontalLayout_3);

        horizontalLayout_2 = row(QStringLiteral("horizontalLayout_2"));
        btnNum1 = button(horizontalLayout_2, QStringLiteral("btnNum1"), 159, 82);
        btnNum2 = button(horizontalLayout_2, QStringLiteral("btnNum2"), 159, 82);
        btnNum3 = button(horizontalLayout_2, QStringLiteral("btnNum3"), 159, 82);
        btnNum4 = button(horizontalLayout_2, QStringLiteral("btnNum4"), 159, 82);
        btnNum5 = button(horizontalLayout_2, QStringLiteral("btnNum5"), 159, 82);
        btnNum6 = button(horizontalLayout_2, QStringLiteral("btnNum6"), 159, 82);
        mainLayout->addLayout(horizontalLayout_2);
        // Item 1 is the middle row. It takes the spare height, which keeps the top and bottom rows
        // at the edges.
        mainLayout->setStretch(1, 1);

        HondaRadioWindow->setCentralWidget(centralwidget);
        // Must come last: it searches the window's existing children by object name, so a button
        // created or named after this call would get no slot connected.
        QMetaObject::connectSlotsByName(HondaRadioWindow);
    }

private:
    // The layout is returned without a parent. The caller has to pass it to addLayout, which takes
    // ownership; zero spacing and margins let neighbouring buttons touch, so the sums of the fixed
    // sizes hold.
    static QHBoxLayout *row(const QString &name)
    {
        auto *layout = new QHBoxLayout;
        layout->setObjectName(name);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        return layout;
    }

    static QVBoxLayout *column(const QString &name)
    {
        auto *layout = new QVBoxLayout;
        layout->setObjectName(name);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        return layout;
    }

    // Needs verticalLayoutWidget to exist, as it becomes the parent. The fixed size stops the
    // layout from stretching or squeezing the button, and the name must be the one used in
    // styleSheet and in the slot.
    QPushButton *button(QBoxLayout *layout, const QString &name, int width, int height)
    {
        auto *b = new QPushButton(verticalLayoutWidget);
        b->setObjectName(name);
        b->setFixedSize(width, height);
        layout->addWidget(b);
        return b;
    }
};
