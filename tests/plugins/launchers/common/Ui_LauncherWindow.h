/*
 * Builds the launcher's widget tree in code, in the shape uic gives a form. setupUi() has to run
 * before the pointers are used: it fills them, hands the tree to the window and then binds slots
 * by object name. The names set here are therefore as much a part of the interface as the members.
 */
#pragma once

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

// Form of the test launcher: the shared fixed buttons and the phone-link
// button on three pages of one horizontal scroll area, the page indicator
// below it.
class Ui_LauncherWindow
{
public:
    static constexpr int PageCount = 3;

    QWidget *centralwidget = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *pages = nullptr;
    QHBoxLayout *layoutPageIndicate = nullptr;

    void setupUi(QMainWindow *window)
    {
        // Read once here: the pages and button positions are fixed to this width, so the window
        // needs its final width before the call.
        const int pageWidth = window->width();
        centralwidget = new QWidget(window);
        centralwidget->setObjectName(QStringLiteral("centralwidget"));
        auto *layout = new QVBoxLayout(centralwidget);
        layout->setContentsMargins(0, 0, 0, 0);

        scrollArea = new QScrollArea(centralwidget);
        scrollArea->setObjectName(QStringLiteral("scrollArea"));
        scrollArea->setFrameShape(QFrame::NoFrame);
        scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Created without a parent, because setWidget() below takes ownership.
        pages = new QWidget;
        pages->setObjectName(QStringLiteral("pages"));
        pages->setFixedSize(pageWidth * PageCount, 300);
        const char *names[] = {
            "btnMusic", "btnBluetooth", "btnCarPlay", "btnCarLife", "btnRadio",
            "btnVideo", "btnSetting", "btnAVin", "btnMirroring", "btnPhoto",
            "btnDVR", "btnCarInfos", "btnAndroidLink",
        };
        const int perPage = 5;
        int index = 0;
        for (const char *name : names) {
            auto *button = new QPushButton(QString::fromLatin1(name), pages);
            button->setObjectName(QString::fromLatin1(name));
            // Five buttons to a page, 150 pixels apart. Index 6 is page 1, column 1, at pageWidth
            // + 170; the last, index 12, is at 2 * pageWidth + 320.
            button->setGeometry((index / perPage) * pageWidth + (index % perPage) * 150 + 20, 100,
                                120, 80);
            ++index;
        }
        scrollArea->setWidget(pages);
        layout->addWidget(scrollArea, 1);

        layoutPageIndicate = new QHBoxLayout;
        layoutPageIndicate->setObjectName(QStringLiteral("layoutPageIndicate"));
        layout->addLayout(layoutPageIndicate);

        window->setCentralWidget(centralwidget);
        // Last, since it looks up existing children by object name; widgets made later would stay
        // unbound.
        QMetaObject::connectSlotsByName(window);
    }
};
