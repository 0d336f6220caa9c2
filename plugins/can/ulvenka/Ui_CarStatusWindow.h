/*
 * Builds the widget tree of a status screen and keeps pointers to the widgets its owner needs
 * later. A single call to setupUi creates the labels under centralwidget, arranges them through
 * two vertical layouts inside one horizontal layout, and finally installs centralwidget in the
 * window. The value labels start empty, so the figures have to be written through the pointers
 * after that call.
 */
#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// Form of the vehicle-status window: two columns of two entries, each a
// caption over a value over a unit, on the status background.
class Ui_CarStatusWindow
{
public:
    // The pointers stay null until setupUi has run. They own nothing: Qt's parent tree deletes the
    // widgets with the window, so no pointer may be used after the window is gone.
    QWidget *centralwidget = nullptr;
    QHBoxLayout *layoutMain = nullptr;
    QLabel *labRange = nullptr;
    QLabel *txtValueRange = nullptr;
    QLabel *labUnit1 = nullptr;
    QLabel *labNengHao = nullptr;
    QLabel *txtValueNengHao = nullptr;
    QLabel *labUnit2 = nullptr;
    QLabel *labRangeCount = nullptr;
    QLabel *txtValueRangeCount = nullptr;
    QLabel *labUnit3 = nullptr;
    QLabel *labDianLiang = nullptr;
    QLabel *txtValueDianLiang = nullptr;
    QLabel *labUnit4 = nullptr;

    void setupUi(QMainWindow *window)
    {
        window->setObjectName(QStringLiteral("CarStatusWindow"));
        // The rules select by object name, so a label takes its font size and colour from the name
        // given to it below. Renaming one without changing its selector here silently drops its
        // style.
        window->setStyleSheet(QStringLiteral(
                "#centralwidget{background:url(:/launcher/bk_carstatus.jpg)}\n"
                "#labRange,#labNengHao,#labRangeCount,#labDianLiang{font-size:24px;color:rgb(140,140,140);}\n"
                "#txtValueRange,#txtValueNengHao,#txtValueRangeCount,#txtValueDianLiang"
                "{font-size:36px;color:white;font-weight:550;}\n"
                "#labUnit1,#labUnit2,#labUnit3,#labUnit4{font-size:16px;color:rgb(140,140,140);}"));
        centralwidget = new QWidget(window);
        centralwidget->setObjectName(QStringLiteral("centralwidget"));
        layoutMain = new QHBoxLayout(centralwidget);
        layoutMain->setObjectName(QStringLiteral("layoutMain"));
        // The margins are in the order left, top, right, bottom.
        layoutMain->setContentsMargins(108, 178, 122, 186);

        // Parents each label to centralwidget at once, so ownership does not depend on the label
        // being put into a layout.
        auto label = [this](const char *name, const QString &text) {
            auto *l = new QLabel(text, centralwidget);
            l->setObjectName(QLatin1String(name));
            return l;
        };
        auto entry = [](QVBoxLayout *column, QLabel *caption, QLabel *value, QLabel *unit) {
            column->addWidget(caption);
            column->addWidget(value);
            column->addWidget(unit);
        };
        auto *left = new QVBoxLayout;
        labRange = label("labRange", QStringLiteral("续航里程"));
        txtValueRange = label("txtValueRange", QString());
        // The fixed width keeps the column from moving as the number shown gains or loses digits.
        txtValueRange->setFixedWidth(200);
        labUnit1 = label("labUnit1", QStringLiteral("KM"));
        labNengHao = label("labNengHao", QStringLiteral("平均能耗"));
        txtValueNengHao = label("txtValueNengHao", QString());
        labUnit2 = label("labUnit2", QStringLiteral("KW·H/100KM"));
        entry(left, labRange, txtValueRange, labUnit1);
        // The expanding spacer takes the spare height between the two entries, which pushes the
        // first to the top of the column and the second to the bottom.
        left->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        entry(left, labNengHao, txtValueNengHao, labUnit2);

        auto *right = new QVBoxLayout;
        labRangeCount = label("labRangeCount", QStringLiteral("累计里程"));
        txtValueRangeCount = label("txtValueRangeCount", QString());
        txtValueRangeCount->setFixedWidth(200);
        labUnit3 = label("labUnit3", QStringLiteral("KM"));
        labDianLiang = label("labDianLiang", QStringLiteral("剩余电量"));
        txtValueDianLiang = label("txtValueDianLiang", QString());
        // Starts without text, unlike the other three unit labels.
        labUnit4 = label("labUnit4", QString());
        entry(right, labRangeCount, txtValueRangeCount, labUnit3);
        right->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        entry(right, labDianLiang, txtValueDianLiang, labUnit4);

        layoutMain->addLayout(left);
        // Takes the spare width, so the columns sit at the left and right margins.
        layoutMain->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        layoutMain->addLayout(right);
        window->setCentralWidget(centralwidget);
    }
};
