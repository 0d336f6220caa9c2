/*
 * Builds the widget tree of the audio-sender page and keeps raw pointers to its parts for the
 * page's code. setupUi creates and names the widgets, nests them in layouts, then calls
 * retranslateUi for the texts and finally connects the page's slots by object name. The two blocks
 * sit in container widgets of their own, one above the other in one column. setupUi must run
 * before retranslateUi or any use of the fields, which are null until then.
 */
#pragma once

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The audio-sender page's form, drawn at 602x372 for an 800x480 screen: the
// FM transmitter block (switch, "<<", frequency, ">>") over the Bluetooth
// audio sender block (own name, receiver, "New device").
struct Ui_AudioSenderPanel {
    // The struct owns nothing: the widgets belong to their Qt parents and go with the page, so
    // these pointers dangle once the page is destroyed.
    QWidget *verticalLayoutWidget_3 = nullptr;
    QVBoxLayout *layoutMain = nullptr;
    // Container of the whole FM block; hiding it hides the switch and the frequency row together
    // and lets the layout close the gap.
    QWidget *widgetFMTransmiter = nullptr;
    QVBoxLayout *layoutFM = nullptr;
    QCheckBox *chkTransmit = nullptr;
    QHBoxLayout *horizontalLayout_12 = nullptr;
    QPushButton *btnPre = nullptr;
    QLabel *txtFreq = nullptr;
    QPushButton *btnNext = nullptr;
    QWidget *widgetAirlute = nullptr;
    QVBoxLayout *layoutBT = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *labAirlute = nullptr;
    QLabel *txtDevName = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *txtAudioReceiver = nullptr;
    QLabel *txtConnectDevName = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QPushButton *btnNewDevice = nullptr;

    void setupUi(QWidget *page)
    {
        // A name the caller has already given is kept.
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("AudioSenderPanel"));
        page->resize(602, 372);
        page->setStyleSheet(QStringLiteral(
                "#btnDisconnAirlute{border-image:url(:/bluetooth/btmusic_cut_n.png);}\n"
                "#btnDisconnAirlute:pressed{border-image:url(:/bluetooth/btmusic_cut_h.png);}"));

        verticalLayoutWidget_3 = new QWidget(page);
        verticalLayoutWidget_3->setObjectName(QStringLiteral("verticalLayoutWidget_3"));
        // The holder is in no layout of the page, so it keeps this geometry until code resizes it.
        // At 438 high it reaches 66 pixels below a page of 372.
        verticalLayoutWidget_3->setGeometry(0, 0, 601, 438);
        layoutMain = new QVBoxLayout(verticalLayoutWidget_3);
        layoutMain->setObjectName(QStringLiteral("layoutMain"));
        layoutMain->setSpacing(80);
        layoutMain->setContentsMargins(30, 20, 30, 20);

        // FM transmitter.
        widgetFMTransmiter = new QWidget(verticalLayoutWidget_3);
        widgetFMTransmiter->setObjectName(QStringLiteral("widgetFMTransmiter"));
        layoutFM = new QVBoxLayout(widgetFMTransmiter);
        layoutFM->setObjectName(QStringLiteral("layoutFM"));
        layoutFM->setSpacing(20);
        layoutFM->setContentsMargins(0, 0, 0, 0);
        chkTransmit = new QCheckBox(widgetFMTransmiter);
        chkTransmit->setObjectName(QStringLiteral("chkTransmit"));
        chkTransmit->setMinimumSize(200, 36);
        // Set before the slots are connected at the end, so this starting state does not reach a
        // slot of the page.
        chkTransmit->setChecked(true);
        layoutFM->addWidget(chkTransmit);
        horizontalLayout_12 = new QHBoxLayout;
        horizontalLayout_12->setObjectName(QStringLiteral("horizontalLayout_12"));
        // A negative margin means "not set", which Qt takes as 0 for a layout nested in another
        // one.
        horizontalLayout_12->setContentsMargins(-1, -1, -1, 0);
        btnPre = new QPushButton(widgetFMTransmiter);
        btnPre->setObjectName(QStringLiteral("btnPre"));
        btnPre->setMinimumSize(120, 50);
        // While the button is held down it keeps emitting clicked, so a click slot runs once per
        // repeat and the frequency can be stepped without lifting the finger.
        btnPre->setAutoRepeat(true);
        horizontalLayout_12->addWidget(btnPre);
        txtFreq = new QLabel(widgetFMTransmiter);
        txtFreq->setObjectName(QStringLiteral("txtFreq"));
        txtFreq->setAlignment(Qt::AlignCenter);
        horizontalLayout_12->addWidget(txtFreq);
        btnNext = new QPushButton(widgetFMTransmiter);
        btnNext->setObjectName(QStringLiteral("btnNext"));
        btnNext->setMinimumSize(120, 50);
        btnNext->setAutoRepeat(true);
        horizontalLayout_12->addWidget(btnNext);
        // The row was created without a parent; adding it here hands it to layoutFM, which then
        // owns it.
        layoutFM->addLayout(horizontalLayout_12);
        layoutMain->addWidget(widgetFMTransmiter);

        // Bluetooth audio sender.
        widgetAirlute = new QWidget(verticalLayoutWidget_3);
        widgetAirlute->setObjectName(QStringLiteral("widgetAirlute"));
        layoutBT = new QVBoxLayout(widgetAirlute);
        layoutBT->setObjectName(QStringLiteral("layoutBT"));
        layoutBT->setSpacing(20);
        layoutBT->setContentsMargins(0, 0, 0, 0);
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(-1, -1, 0, 0);
        labAirlute = new QLabel(widgetAirlute);
        labAirlute->setObjectName(QStringLiteral("labAirlute"));
        horizontalLayout->addWidget(labAirlute);
        txtDevName = new QLabel(widgetAirlute);
        txtDevName->setObjectName(QStringLiteral("txtDevName"));
        txtDevName->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        // With QLabel's default automatic format, a device name such as "<b>x</b>" would be
        // rendered as markup instead of being shown literally.
        txtDevName->setTextFormat(Qt::PlainText);   // names from the air
        horizontalLayout->addWidget(txtDevName);
        layoutBT->addLayout(horizontalLayout);
        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        // Only the left value takes effect: it indents the receiver row by 40 pixels under the
        // block's title, as it does for the button row below.
        horizontalLayout_2->setContentsMargins(40, -1, -1, -1);
        txtAudioReceiver = new QLabel(widgetAirlute);
        txtAudioReceiver->setObjectName(QStringLiteral("txtAudioReceiver"));
        horizontalLayout_2->addWidget(txtAudioReceiver);
        txtConnectDevName = new QLabel(widgetAirlute);
        txtConnectDevName->setObjectName(QStringLiteral("txtConnectDevName"));
        txtConnectDevName->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        txtConnectDevName->setTextFormat(Qt::PlainText);   // names from the air
        horizontalLayout_2->addWidget(txtConnectDevName);
        layoutBT->addLayout(horizontalLayout_2);
        horizontalLayout_4 = new QHBoxLayout;
        horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
        horizontalLayout_4->setContentsMargins(40, -1, -1, -1);
        btnNewDevice = new QPushButton(widgetAirlute);
        btnNewDevice->setObjectName(QStringLiteral("btnNewDevice"));
        btnNewDevice->setMinimumHeight(50);
        horizontalLayout_4->addWidget(btnNewDevice);
        layoutBT->addLayout(horizontalLayout_4);
        layoutMain->addWidget(widgetAirlute);

        // Takes up the spare height, so both blocks stay at the top instead of being spread over
        // the column.
        layoutMain->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));

        // Needs every widget it writes to, so it can only run once the tree is complete.
        retranslateUi(page);
        // Connects slots of the page named on_<object name>_<signal>, for example
        // on_btnPre_clicked(). Renaming an object above silently breaks its slot, and widgets
        // created after this call are not connected.
        QMetaObject::connectSlotsByName(page);
    }

    // May be called again after a language change, but it also puts txtFreq back to 87.50, so the
    // caller must then write the current frequency again. The two device name labels are left
    // untouched.
    void retranslateUi(QWidget *)
    {
        chkTransmit->setText(tr("FM Sender"));
        btnPre->setText(QStringLiteral("<<"));
        txtFreq->setText(QStringLiteral("87.50 Mhz"));
        btnNext->setText(QStringLiteral(">>"));
        labAirlute->setText(tr("Bluetooth audio sender"));
        txtAudioReceiver->setText(tr("Audio receiver"));
        btnNewDevice->setText(tr("New device"));
    }

    // The struct is no QObject and has no tr() of its own. The context string must match the one
    // in the translation files; without a match the source text comes back.
    static QString tr(const char *text)
    {
        return QCoreApplication::translate("AudioSenderPanel", text);
    }
};
