/*
 * Builds the equaliser and sound field page from the limits in the settings window, and turns user
 * input into stored settings and data frames. The constructor arranges the form, and onLoadItems
 * adds the bands after the first paint: plain columns for up to three, pages by frequency for
 * more. Mode buttons, slider moves and accepted band edits go through setEQMode, which refreshes
 * the sliders and texts. Changes only set flags and restart one timer; onSyncTimeEvent then stores
 * and sends them. Gains are indexed by absolute band, while m_bandSliders holds only the shown
 * page, offset by pageBandOffset.
 */
#include "SetSoundPanel.h"

#include "SettingLogging.h"
#include "SettingWindow.h"
#include "Ui_SetSoundPanel.h"

#include "FirstPaintEventNotify.h"
#include "QZovSlider.h"
#include "ZovApplication.h"
#include "ZovSettingText.h"
#include "ZovUIScale.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>

#include <cmath>

namespace {

// Milliseconds. Each new change starts the timer again, so a steady drag of two seconds is stored
// and sent once, half a second after its last move.
const int kSyncDelay = 500;
const quint16 kDefaultQ = 81;
// Sixteen entries: without a factory list of its own, only a set-up with 16 bands gets its
// frequencies, as getEQFreqValue asks for one entry per band.
const char kDefaultFreqList[] = "70, 95, 150, 200, 375, 600, 800, 1000, 1200, 1500, 2000, 3200, 4400, 6000, 8000, 14000";

// Built-in presets for 2 or 3 bands on a 0 to 14 scale: bass, median, treble
// of Classical to Scene.
const int kPresetTable[6][3] = {
    { 7, 7, 5 }, { 7, 9, 8 }, { 9, 5, 8 }, { 6, 9, 7 }, { 10, 5, 9 }, { 8, 8, 7 },
};

// Indexed by EQMode in selectEqModeButton, so the order must follow the enum and each text must
// equal the object name of its button.
const char *const kModeButtons[] = { "btnOriginal", "btnClassical", "btnJazz", "btnPop",
                                     "btnVocal",    "btnRock",      "btnScene", "btnUser" };

// Only marked for translation here; getEqText translates at each call, so a language switch takes
// effect.
const char *const kBandTexts2[] = { QT_TRANSLATE_NOOP("SetSoundPanel", "Bass"),
                                    QT_TRANSLATE_NOOP("SetSoundPanel", "Treble") };
const char *const kBandTexts3[] = { QT_TRANSLATE_NOOP("SetSoundPanel", "Bass"),
                                    QT_TRANSLATE_NOOP("SetSoundPanel", "Median"),
                                    QT_TRANSLATE_NOOP("SetSoundPanel", "Treble") };

// The mode button checked last; a guarded pointer, so a page that goes
// leaves no dangling button behind.
QPointer<QPushButton> s_lastModeButton;

QVariant factory(const QString &key, const QVariant &defaultValue, const QString &group = QString())
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getFactorySetting(key, defaultValue, group, false) : defaultValue;
}

QList<unsigned> neutralCurve(int count, int eqMax)
{
    QList<unsigned> curve;
    // A maximum of 14 gives 7 for each band, which getEQValueTextFromValue shows as +0.
    for (int i = 0; i < count; ++i)
        curve << unsigned(eqMax / 2);
    return curve;
}

// A factory list of decimal gains: only whole, non-negative numbers count.
bool isGainList(const QStringList &texts)
{
    // An empty list passes, so the caller compares the length as well. A text of 7 counts, 7.5 and
    // -3 do not.
    for (const QString &text : texts) {
        bool ok = false;
        text.trimmed().toUInt(&ok, 10);
        if (!ok)
            return false;
    }
    return true;
}

// A touch on the car picture as a balance or fader step: the edges clamp,
// inside it rounds to the nearest step.
int fieldStepOfTouch(int pos, int size, int fieldMax)
{
    // These two tests also keep the division below from a zero size: it is reached only for
    // positions between 0 and size - 1.
    if (pos >= size - 1)
        return fieldMax;
    if (pos <= 0)
        return 0;
    // On a picture 200 wide with 14 steps, position 60 gives 4.2 and so step 4, position 65 gives
    // 4.55 and so step 5.
    const float share = float(pos) / float(size) * float(fieldMax);
    return int(double(share) + 0.5);
}

// Where a step sits along the picture; a field without steps keeps the
// marker in the middle.
int fieldPixelOfStep(int step, int size, int fieldMax)
{
    if (fieldMax <= 0)
        return size / 2;
    // The share is taken in float, as an integer division would be 0 for every step below the
    // maximum. Step 7 of 14 on 200 pixels is 100.
    return int(float(size) * (float(step) / float(fieldMax)));
}

void appendBandWord(QByteArray &data, quint16 value)
{
    // High byte first: 1000 is 0x03E8 and goes out as 03 E8.
    data.append(char(value >> 8));
    data.append(char(value & 0xFF));
}

} // namespace

SetSoundPanel::SetSoundPanel(QWidget *parent)
    : ZovPanel(parent)
    , m_syncTimer(this)
    , ui(new Ui_SetSoundPanel)
{
    // 1. The form.
    ui->setupUi(this);

    // 2. Frequency setting and scale.
    m_freqSetEnabled = factory(QStringLiteral("EnableFreqSet"), 0, QStringLiteral("Sound")).toInt() == 1;
    const float s = getUIScaleWith800x480();
    setUIScaleSize(ui->chkTabSel, s);
    setUIScaleSize(ui->imgCarField, s);
    setUIScaleSize(ui->imgFieldPos, s);

    // 3. Mode rows; with frequency setting only Original and User remain.
    const int h = qMin(int(42 * s), 60);
    if (m_freqSetEnabled) {
        for (QPushButton *button : { ui->btnClassical, ui->btnJazz, ui->btnPop, ui->btnVocal, ui->btnRock,
                                     ui->btnScene, ui->btnOriginal, ui->btnUser }) {
            ui->layoutEqMode->removeWidget(button);
            // The six presets stay without a parent from here on: the page no longer shows them,
            // findChild does not find them, and the destructor has to delete them.
            button->setParent(nullptr);
        }
        ui->btnOriginal->setParent(ui->widgetEQFuncs);
        ui->btnUser->setParent(ui->widgetEQFuncs);
        ui->layoutEqMode->addWidget(ui->btnOriginal, 0, 0);
        ui->layoutEqMode->addWidget(ui->btnUser, 0, 1);
        ui->layoutEqMode->setRowMinimumHeight(0, h + 5);
    } else {
        ui->layoutEqMode->setRowMinimumHeight(0, h);
        ui->layoutEqMode->setRowMinimumHeight(1, h);
    }
    ui->layoutEqMode->setHorizontalSpacing(int(float(ui->layoutEqMode->horizontalSpacing()) * s));
    ui->layoutEqMode->setVerticalSpacing(int(float(ui->layoutEqMode->verticalSpacing()) * s));
    ui->gridLayoutField->setRowMinimumHeight(0, h);
    setUILayoutSpaceScale(ui->gridLayoutField, s);
    setUILayoutMarginsAndSpaceScale(ui->layoutEqTab, s);
    setUILayoutMarginsAndSpaceScale(ui->layoutFieldTab, s);

    // 4. The store and services; the marker lets touches through.
    m_settingWindow = SettingWindow::getInstance();
    ui->imgCarField->installEventFilter(this);
    // The marker lies over the picture, but the event filter sits on the picture alone; a touch
    // that stopped at the marker would not reach it.
    ui->imgFieldPos->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_syncFlags = 0;
    m_freqSyncFlags = 0;
    m_qSyncFlags = 0;

    // 5. Sound field and rear speakers.
    if (factory(QStringLiteral("EnableSoundField"), 1).toInt() != 1)
        ui->chkTabSel->hide();
    m_rearSpeakers = factory(QStringLiteral("RearSpeaker"), 1).toInt() == 1;
    ui->btnBack->setVisible(m_rearSpeakers);

    // 6. The tick, and the items after the first paint.
    m_syncTimer.setSingleShot(true);
    connect(&m_syncTimer, &QTimer::timeout, this, &SetSoundPanel::onSyncTimeEvent);
    FirstPaintEventNotify::getInstance()->addNotify(this, this, SLOT(onLoadItems()));
}

SetSoundPanel::~SetSoundPanel()
{
    // Preset buttons taken out of the form for the frequency setting.
    for (QPushButton *button : { ui->btnOriginal, ui->btnClassical, ui->btnJazz, ui->btnPop, ui->btnVocal,
                                 ui->btnRock, ui->btnScene, ui->btnUser }) {
        // Only buttons without a parent are deleted; the others belong to their parent widget. It
        // is done before ui goes, because the pointers are members of it.
        if (!button->parent())
            delete button;
    }
    delete ui;
}

// Loading --------------------------------------------------------------------

void SetSoundPanel::onLoadItems()
{
    // A second run would append the same frequencies to the page lists or add the simple columns
    // again.
    if (m_loaded)
        return;
    m_loaded = true;

    // 1. The tab contents fill the tab widget.
    placeTabContents();

    // 2. Limits and stored values.
    if (m_settingWindow) {
        m_eqMax = m_settingWindow->getSoundMaxValue(QStringLiteral("EQValue"), 14).toInt();
        m_bandCount = m_settingWindow->getSoundMaxValue(QStringLiteral("EQCount"), 0).toInt();
        m_fieldMax = m_settingWindow->getSoundMaxValue(QStringLiteral("SoundField"), 14).toInt();
    }
    const int mode = m_settingWindow ? m_settingWindow->getSettingValue(QStringLiteral("EQMode"), 0).toInt() : 0;
    if (m_fieldMax == 0)
        ui->chkTabSel->hide();
    const QPoint neutral(m_fieldMax / 2, m_fieldMax / 2);
    const QPoint field = m_settingWindow
            ? m_settingWindow->getSettingValue(QStringLiteral("SoundField"), neutral).toPoint()
            : neutral;
    m_fieldX = field.x();
    m_fieldY = field.y();

    // 3. Neutral gains until the mode is set.
    m_currentGains = neutralCurve(m_bandCount, m_eqMax);

    if (m_bandCount > 3) {
        // 4. The frequency layout: bands by centre frequency into pages.
        for (int b = 0; b < m_bandCount; ++b) {
            // The first call also fills m_centreFreqs, which buildBandSettings needs below. A band
            // without a known frequency comes back as 0 and lands on the first page.
            const unsigned f = getEQFreqValue(b, m_bandCount);
            // The default list splits into 5, 6 and 5 bands: 70 to 375, 600 to 2000, 3200 to
            // 14000. pageBandOffset counts on ascending frequencies, since only then is each page
            // an unbroken run of bands. With 8 bands or fewer everything stays on the first page.
            if (f < 500 || m_bandCount <= 8)
                m_pageLists[0] << f;
            else if (f <= 2000)
                m_pageLists[1] << f;
            else
                m_pageLists[2] << f;
        }
        // At this point no page button exists, so the first page is built. The band settings are
        // still empty as well, so frequency buttons get their text later, from setEQMode.
        updateEQLayoutPage();
        buildBandSettings();
        if (m_bandCount > 8)
            buildPageButtons();
    } else {
        // 5. The simple layout.
        buildSimpleBands();
    }

    // 6. Presets, then the saved mode.
    loadPresetEQValues();
    // Needs the presets loaded just before. Applying the mode also starts a sync, so loading the
    // page stores and sends the curve once; a stored mode out of range leaves the neutral curve
    // and starts no sync.
    if (mode >= EQ_MODE_ORIGINAL && mode <= EQ_MODE_USER)
        setEQMode(EQMode(mode));
    qCInfo(lcSetting) << "sound page:" << m_bandCount << "bands, EQ maximum" << m_eqMax << "mode" << mode;
}

void SetSoundPanel::buildSimpleBands()
{
    addSubwooferColumn();
    for (int b = 0; b < m_bandCount; ++b) {
        auto *column = new QVBoxLayout;
        auto *label = new QLabel(getEqText(m_bandCount, b), ui->verticalLayoutWidget);
        // All band labels share this name; retranslateUi fetches them as a list and gives each its
        // text by position.
        label->setObjectName(QStringLiteral("labEQSlider"));
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label, 0, Qt::AlignHCenter);
        auto *slider = new QZovSlider(Qt::Vertical, ui->verticalLayoutWidget);
        // The number after the dash is how onEQSliderValueChange gets the band back from the
        // sender.
        slider->setObjectName(QStringLiteral("EQSlider-%1").arg(b));
        slider->setRange(0, m_eqMax);
        column->addWidget(slider, 1, Qt::AlignHCenter);
        m_bandSliders << slider;
        ui->layoutEq->addLayout(column);
        showColumn(column);
        connect(slider, &QSlider::valueChanged, this, &SetSoundPanel::onEQSliderValueChange);
    }
}

// Widgets added to the shown page appear at once, not after the next
// round of the event loop.
void SetSoundPanel::showColumn(QLayout *column)
{
    for (int i = 0; i < column->count(); ++i) {
        if (QWidget *widget = column->itemAt(i)->widget())
            widget->show();
    }
}

void SetSoundPanel::addSubwooferColumn()
{
    if (!m_settingWindow)
        return;
    const int limit = m_settingWindow->getSoundMaxValue(QStringLiteral("Subwoofer"), 14).toInt();
    // A limit of 0 or less means no subwoofer control: no column is made, and retranslateUi then
    // finds no label to renew.
    if (limit <= 0)
        return;
    auto *column = new QVBoxLayout;
    auto *label = new QLabel(tr("Subwoofer"), ui->verticalLayoutWidget);
    label->setObjectName(QStringLiteral("labSubwoofer"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    auto *slider = new QZovSlider(Qt::Vertical, ui->verticalLayoutWidget);
    slider->setObjectName(QStringLiteral("SubWooferSlider"));
    slider->setRange(0, limit);
    slider->setValue(m_settingWindow->getSettingValue(QStringLiteral("Subwoofer"), limit / 2).toInt());
    column->addWidget(slider, 1, Qt::AlignHCenter);
    ui->layoutEq->addLayout(column);
    showColumn(column);
    // Connected after setValue, so that loading the stored level does not start a sync.
    connect(slider, &QSlider::valueChanged, this, &SetSoundPanel::onSubWooferSliderValueChange);
}

void SetSoundPanel::onSubWooferSliderValueChange(int value)
{
    m_subwooferLevel = value;
    startSync(SYNC_SUBWOOFER);
}

// One record per centre frequency; the stored user values only when both
// lists hold one entry per band.
void SetSoundPanel::buildBandSettings()
{
    m_bandSettings.clear();
    QStringList freqs;
    QStringList qValues;
    if (m_settingWindow) {
        freqs = ZovSettingList(m_settingWindow->getSettingValue(QStringLiteral("EQFreqList"), QStringList()));
        qValues = ZovSettingList(m_settingWindow->getSettingValue(QStringLiteral("EQQValueList"), QStringList()));
    }
    // If either list has the wrong length both are dropped, so lists kept from another band count
    // are not applied to the wrong bands.
    const bool stored = freqs.size() == m_bandCount && qValues.size() == m_bandCount;
    // m_centreFreqs holds either one entry per band or none; with none there are no records, and
    // the frequency buttons do nothing.
    for (int j = 0; j < m_centreFreqs.size(); ++j) {
        FreqSetValues values;
        values.bandIndex = j;
        values.defaultFreq = quint16(m_centreFreqs.at(j));
        values.freq = stored && j < freqs.size() ? quint16(freqs.at(j).toUInt()) : values.defaultFreq;
        // First and last are taken as the lowest and highest, which holds only for an ascending
        // list.
        values.minFreq = quint16(m_centreFreqs.first());
        values.maxFreq = quint16(m_centreFreqs.last());
        values.freqStep = 1;
        values.qValue = stored && j < qValues.size() ? quint16(qValues.at(j).toUInt()) : kDefaultQ;
        m_bandSettings << values;
    }
}

void SetSoundPanel::buildPageButtons()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(35, 0, 35, 0);
    ui->layoutEqTab->insertLayout(0, row);
    const int height = ui->layoutEqMode->rowMinimumHeight(0);
    const int r = height / 2;
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(getEqText(3, i), ui->verticalLayoutWidget);
        button->setObjectName(QStringLiteral("btnEQPageSel%1").arg(i));
        button->setCheckable(true);
        button->setMinimumHeight(height);
        if (i == 0) {
            button->setStyleSheet(QStringLiteral("#btnEQPageSel0{border-radius:0px;border-top-left-radius:%1px;"
                                                 "border-bottom-left-radius:%2px;border-right:none;}")
                                          .arg(r)
                                          .arg(r));
        } else if (i == 2) {
            button->setStyleSheet(QStringLiteral("#btnEQPageSel2{border-radius:0px;border-top-right-radius:%1px;"
                                                 "border-bottom-right-radius:%2px;border-left:none;}")
                                          .arg(r)
                                          .arg(r));
        }
        row->addWidget(button);
        m_pageButtons << button;
        connect(button, &QPushButton::clicked, this, &SetSoundPanel::onEQPageChange);
    }
    showColumn(row);
    QPushButton *first = m_pageButtons.first();
    first->setChecked(true);
    // The shown page's button is disabled so that a second tap cannot uncheck it; onEQPageChange
    // keeps the same state when it moves on.
    first->setEnabled(false);
    m_curPageButton = first;
}

unsigned SetSoundPanel::getEQFreqValue(int band, int count)
{
    // Read once and kept. A list whose length differs from count is not accepted and is read again
    // at the next call.
    if (m_centreFreqs.isEmpty()) {
        const QStringList defaults = QString::fromLatin1(kDefaultFreqList).split(QLatin1Char(','));
        const QStringList list =
                ZovSettingList(factory(QStringLiteral("EQFreqList"), defaults, QStringLiteral("Sound")));
        if (list.size() == count) {
            for (const QString &text : list)
                m_centreFreqs << text.toUInt();
        }
    }
    if (band < 0 || band >= m_centreFreqs.size())
        return 0;
    return m_centreFreqs.at(band);
}

QList<unsigned> SetSoundPanel::pageList(int page) const
{
    return page >= 0 && page < 3 ? m_pageLists[page] : QList<unsigned>();
}

int SetSoundPanel::getEQPageId() const
{
    // Without page buttons, as with 8 bands or fewer, the result is -1, and callers then use the
    // first page and offset 0.
    for (int i = 0; i < m_pageButtons.size(); ++i) {
        if (m_pageButtons.at(i)->isChecked())
            return i;
    }
    return -1;
}

int SetSoundPanel::pageBandOffset(int page) const
{
    // With the default 16 frequencies page 1 starts at band 5 and page 2 at band 11.
    if (page == 1)
        return m_pageLists[0].size();
    if (page == 2)
        return m_pageLists[0].size() + m_pageLists[1].size();
    return 0;
}

void SetSoundPanel::updateEQLayoutPage()
{
    const int p = getEQPageId();
    const int a = pageBandOffset(p);
    const QList<unsigned> freqs = m_pageLists[p < 0 ? 0 : p];
    // Emptied along with the layout; the old pointers would belong to columns of the page before,
    // and setEQMode walks this list.
    m_bandSliders.clear();
    clearLayout(ui->layoutEq);
    for (int i = 0; i < freqs.size(); ++i) {
        const int b = a + i;
        const unsigned gain = b < m_currentGains.size() ? m_currentGains.at(b) : 0;
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        auto *value = new QLabel(getEQValueTextFromValue(int(gain)), ui->verticalLayoutWidget);
        value->setObjectName(QStringLiteral("labEQSliderVal-%1").arg(b));
        value->setAlignment(Qt::AlignCenter);
        column->addWidget(value, 0, Qt::AlignHCenter);
        auto *slider = new QZovSlider(Qt::Vertical, ui->verticalLayoutWidget);
        slider->setObjectName(QStringLiteral("EQSlider-%1").arg(b));
        slider->setRange(0, m_eqMax);
        // Set before the connect below; a signal from here would count as a user move and switch
        // the page to the User mode.
        slider->setValue(int(gain));
        column->addWidget(slider, 1, Qt::AlignHCenter);
        if (m_freqSetEnabled) {
            auto *button = new QPushButton(ui->verticalLayoutWidget);
            button->setObjectName(QStringLiteral("txtFreqValue-%1").arg(b));
            // onFreqBtnClicked reads the band from this tooltip, so it must stay a plain number.
            button->setToolTip(QString::number(b));
            button->setStyleSheet(QStringLiteral("border:none;"));
            updateEQFreqAndQValueTexts(b, button);
            column->addWidget(button, 0, Qt::AlignHCenter);
            connect(button, &QPushButton::clicked, this, &SetSoundPanel::onFreqBtnClicked);
        } else {
            auto *label = new QLabel(getEQTextFromFreq(freqs.at(i)), ui->verticalLayoutWidget);
            label->setObjectName(QStringLiteral("txtFreqValue-%1").arg(b));
            label->setAlignment(Qt::AlignCenter);
            column->addWidget(label, 0, Qt::AlignHCenter);
        }
        ui->layoutEq->addLayout(column);
        showColumn(column);
        m_bandSliders << slider;
        connect(slider, &QSlider::valueChanged, this, &SetSoundPanel::onEQSliderValueChange);
    }
}

void SetSoundPanel::onEQPageChange(bool checked)
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (checked && button) {
        if (m_curPageButton) {
            m_curPageButton->setChecked(false);
            m_curPageButton->setEnabled(true);
        }
        button->setEnabled(false);
        m_curPageButton = button;
    }
    // The columns are built anew from m_currentGains, so gains set on another page are kept.
    updateEQLayoutPage();
    // A page may be without bands if no frequency falls in its range.
    if (!m_bandSliders.isEmpty())
        m_bandSliders.first()->setFocus(Qt::OtherFocusReason);
}

// Presets and modes ----------------------------------------------------------

void SetSoundPanel::loadPresetEQValues()
{
    const QStringList neutral = getEQValueStringList(neutralCurve(m_bandCount, m_eqMax));
    m_presetGains.clear();
    // The position in this list is the mode number: the neutral curve at 0 for Original, then 1 to
    // 6 for Classical to Scene.
    m_presetGains << neutral;
    for (int n = 1; n <= 6; ++n) {
        const QStringList configured = ZovSettingList(
                factory(QStringLiteral("EQPreset%1").arg(n), QString(), QStringLiteral("Sound")));
        // A factory preset replaces the built-in one only if it has a whole number for each band.
        if (configured.size() == m_bandCount && isGainList(configured)) {
            m_presetGains << configured;
            continue;
        }
        const int *row = kPresetTable[n - 1];
        QList<int> table;
        // Two bands use bass and treble and skip the median; any other count than 2 or 3 has no
        // built-in presets and gets the neutral curve.
        if (m_bandCount == 2)
            table = { row[0], row[2] };
        else if (m_bandCount == 3)
            table = { row[0], row[1], row[2] };
        if (table.isEmpty()) {
            m_presetGains << neutral;
            continue;
        }
        QStringList gains;
        // Scaled from 14 to the real maximum and rounded up: with a maximum of 20, 7 becomes 10
        // and 9 becomes 13 (from 12.86).
        for (int value : table)
            gains << QString::number(int(std::ceil(float(value) * float(m_eqMax) / 14.0f)));
        m_presetGains << gains;
    }

    const QStringList stored = m_settingWindow
            ? ZovSettingList(m_settingWindow->getSettingValue(QStringLiteral("UserEQ"), neutral))
            : neutral;
    m_userGains = getEQValues(stored.size() == m_bandCount ? stored : neutral);
    // A curve stored under a higher EQ maximum never goes beyond this one.
    for (unsigned &gain : m_userGains)
        gain = qMin(gain, unsigned(qMax(m_eqMax, 0)));
}

void SetSoundPanel::setEQMode(EQMode mode)
{
    if (int(mode) < 0 || mode > EQ_MODE_USER)
        return;
    m_currentMode = mode;
    // User gets its own curve, the other modes a copy of the preset, so editing m_currentGains
    // does not alter a preset.
    m_currentGains = mode == EQ_MODE_USER ? m_userGains : getEQValues(m_presetGains.value(int(mode)));

    const int a = pageBandOffset(getEQPageId());
    for (int i = 0; i < m_bandSliders.size() && i < m_bandCount; ++i) {
        const int b = a + i;
        QSlider *slider = m_bandSliders.at(i);
        // Without blocking, a setValue that moves the slider would call onEQSliderValueChange,
        // which switches to the User mode and comes back here.
        const bool blocked = slider->blockSignals(true);
        slider->setValue(int(m_currentGains.value(b)));
        slider->blockSignals(blocked);
        updateEQValueTexts(b);
        updateEQFreqAndQValueTexts(b, nullptr);
    }
    selectEqModeButton(mode);

    // The bands follow the mode: stored and sent.
    startSync(SYNC_EQ);
    if (m_freqSetEnabled) {
        // Both bits: the lists are stored and the frames sent, because the mode decides between
        // the user's and the default values.
        m_freqSyncFlags = 3;
        m_qSyncFlags = 3;
    }
}

void SetSoundPanel::selectEqModeButton(EQMode mode)
{
    if (s_lastModeButton)
        s_lastModeButton->setChecked(false);
    s_lastModeButton = nullptr;
    if (int(mode) < 0 || mode > EQ_MODE_USER)
        return;
    // Finds nothing for a preset that was taken out of the form; then no button is checked.
    if (auto *button = findChild<QPushButton *>(QLatin1String(kModeButtons[mode]))) {
        button->setChecked(true);
        s_lastModeButton = button;
    }
}

void SetSoundPanel::on_btnOriginal_clicked() { setEQMode(EQ_MODE_ORIGINAL); }
void SetSoundPanel::on_btnClassical_clicked() { setEQMode(EQ_MODE_CLASSICAL); }
void SetSoundPanel::on_btnJazz_clicked() { setEQMode(EQ_MODE_JAZZ); }
void SetSoundPanel::on_btnPop_clicked() { setEQMode(EQ_MODE_POP); }
void SetSoundPanel::on_btnVocal_clicked() { setEQMode(EQ_MODE_VOCAL); }
void SetSoundPanel::on_btnRock_clicked() { setEQMode(EQ_MODE_ROCK); }
void SetSoundPanel::on_btnScene_clicked() { setEQMode(EQ_MODE_SCENE); }

void SetSoundPanel::on_btnUser_clicked()
{
    setEQMode(EQ_MODE_USER);
    if (m_bandCount > 3)
        updateEQLayoutPage();
}

void SetSoundPanel::onEQSliderValueChange(int value)
{
    const int index = sender() ? getEQViewItemIndex(sender()->objectName()) : -1;
    if (index >= 0 && index < m_currentGains.size() && index < m_userGains.size()) {
        m_currentGains[index] = unsigned(qMax(value, 0));
        m_userGains[index] = unsigned(qMax(value, 0));
    }
    // Leaving a preset makes the shown curve the user's own. In Jazz with 7, 9, 8, moving the bass
    // to 10 gives a User curve of 10, 9, 8; the former User curve is replaced. It must happen
    // before setEQMode, which loads m_userGains.
    if (m_currentMode != EQ_MODE_USER)
        resetEQValues();
    setEQMode(EQ_MODE_USER);
    updateEQValueTexts(index);
}

void SetSoundPanel::resetEQValues()
{
    for (FreqSetValues &values : m_bandSettings) {
        values.freq = values.defaultFreq;
        values.qValue = kDefaultQ;
    }
    m_userGains = m_currentGains;
}

// Band frequency and Q ---------------------------------------------------------

void SetSoundPanel::onFreqBtnClicked(bool checked)
{
    Q_UNUSED(checked)
    QPointer<QPushButton> button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    bool ok = false;
    const int band = button->toolTip().toInt(&ok);
    if (!ok || band < 0 || band >= m_bandSettings.size())
        return;

    // Kept for the cancel branch: while the dialog runs, onFreqAndQValueChange writes trial values
    // into m_bandSettings.
    const FreqSetValues before = m_bandSettings.at(band);
    FreqSetValues values = before;
    if (m_currentMode == EQ_MODE_ORIGINAL) {
        values.freq = values.defaultFreq;
        values.qValue = kDefaultQ;
    }
    QPointer<SetSoundPanel> self(this);
    // Its parent is the settings window, not this page, so it outlives a page that goes while it
    // is open and can be deleted below.
    auto *dialog = new EQFreqSetDialog(SettingWindow::getInstance(), values);
    connect(dialog, &EQFreqSetDialog::freqAndQValueChange, this, &SetSoundPanel::onFreqAndQValueChange);
    const int result = dialog->showModel();
    const FreqSetValues current = dialog->getCurrentValues();
    delete dialog;
    // The page may have gone while the dialog ran.
    if (!self)
        return;

    if (result == QDialog::Accepted) {
        // The reset comes before the new values are written, or it would put this band back to its
        // defaults as well.
        if (m_currentMode != EQ_MODE_USER)
            resetEQValues();
        m_bandSettings[band] = current;
        updateEQFreqAndQValueTexts(band, button);
        m_syncTimer.start(kSyncDelay);
        m_freqSyncFlags = 3;
        m_qSyncFlags = 3;
        setEQMode(EQ_MODE_USER);
    } else {
        // The band's own values, not the defaults the dialog showed in Original.
        m_bandSettings[band] = before;
        m_syncTimer.start(kSyncDelay);
        // Bit 1 alone: the frames go out again with the restored values, while nothing is stored,
        // since trial values ask only for a send too.
        m_freqSyncFlags = 2;
        m_qSyncFlags = 2;
    }
}

void SetSoundPanel::onFreqAndQValueChange(FreqSetValues values)
{
    if (values.bandIndex < 0 || values.bandIndex >= m_bandSettings.size())
        return;
    m_bandSettings[values.bandIndex] = values;
    m_syncTimer.start(kSyncDelay);
    m_freqSyncFlags = 2;
    m_qSyncFlags = 2;
}

int SetSoundPanel::getEQViewItemIndex(const QString &objectName)
{
    const QStringList parts = objectName.split(QLatin1Char('-'));
    // EQSlider-5 gives 5. A name with no dash or with two, such as EQSlider--1, gives -1, so a
    // result below zero always means no band.
    if (parts.size() != 2)
        return -1;
    bool ok = false;
    const int index = parts.at(1).toInt(&ok);
    return ok ? index : -1;
}

// Texts ----------------------------------------------------------------------

void SetSoundPanel::updateEQValueTexts(int band)
{
    if (band < 0)
        return;
    // Bands on other pages have no label at the moment, nor do the simple columns; the call then
    // does nothing.
    if (auto *label = findChild<QLabel *>(QStringLiteral("labEQSliderVal-%1").arg(band)))
        label->setText(getEQValueTextFromValue(int(m_currentGains.value(band))));
}

void SetSoundPanel::updateEQFreqAndQValueTexts(int band, QPushButton *button)
{
    if (!m_freqSetEnabled || band < 0 || band >= m_bandSettings.size())
        return;
    if (!button)
        button = findChild<QPushButton *>(QStringLiteral("txtFreqValue-%1").arg(band));
    if (!button)
        return;
    const FreqSetValues &values = m_bandSettings.at(band);
    // The same choice as in syncFreqAndQ, so the button shows what is sent.
    const bool user = m_currentMode == EQ_MODE_USER;
    button->setText(getEQTextFromFreq(user ? values.freq : values.defaultFreq) + QLatin1Char('\n')
                    + EQFreqSetDialog::getQValueText(user ? values.qValue : kDefaultQ));
}

QString SetSoundPanel::getEqText(int kind, int index) const
{
    // The kind is the number of captions in the row. Any count other than 2 or 3, or an index
    // outside it, gives an empty text.
    if (kind == 2 && index >= 0 && index < 2)
        return tr(kBandTexts2[index]);
    if (kind == 3 && index >= 0 && index < 3)
        return tr(kBandTexts3[index]);
    return QString();
}

QString SetSoundPanel::getEQTextFromFreq(unsigned freq) const
{
    // 375 gives 375Hz, 2000 gives 2KHz and 1200 gives 1.2KHz.
    if (freq < 1000)
        return QStringLiteral("%1Hz").arg(freq);
    if (freq % 1000 == 0)
        return QStringLiteral("%1KHz").arg(freq / 1000);
    return QStringLiteral("%1KHz").arg(double(freq) / 1000.0, 0, 'f', 1);
}

QString SetSoundPanel::getEQValueTextFromValue(int value) const
{
    // Shown relative to the middle: with a maximum of 14, 3 reads -4, 7 reads +0 and 14 reads +7.
    const int d = value - m_eqMax / 2;
    return QStringLiteral("%1%2").arg(d < 0 ? QLatin1Char('-') : QLatin1Char('+')).arg(qAbs(d));
}

QStringList SetSoundPanel::getEQValueStringList(const QList<unsigned> &values)
{
    QStringList texts;
    for (unsigned value : values)
        texts << QString::number(value);
    return texts;
}

QList<unsigned> SetSoundPanel::getEQValues(const QStringList &texts)
{
    QList<unsigned> values;
    // A text that is no number becomes 0, the lowest gain, so the list keeps its length.
    for (const QString &text : texts)
        values << text.trimmed().toUInt();
    return values;
}

void SetSoundPanel::retranslateUi()
{
    ui->retranslateUi(this);
    // The form only knows its own texts; captions of widgets made in code are renewed here by
    // hand.
    if (m_bandCount < 4) {
        const QList<QLabel *> labels = findChildren<QLabel *>(QStringLiteral("labEQSlider"));
        for (int i = 0; i < labels.size(); ++i)
            labels.at(i)->setText(getEqText(m_bandCount, i));
    } else {
        for (int i = 0; i < m_pageButtons.size(); ++i)
            m_pageButtons.at(i)->setText(getEqText(m_pageButtons.size(), i));
    }
    if (auto *label = findChild<QLabel *>(QStringLiteral("labSubwoofer")))
        label->setText(tr("Subwoofer"));
}

// Sync -----------------------------------------------------------------------

void SetSoundPanel::startSync(quint8 flag)
{
    // Flags add up, so changes of different kinds within one delay go out in the same tick.
    m_syncFlags |= flag;
    m_syncTimer.start(kSyncDelay);
}

void SetSoundPanel::onSyncTimeEvent()
{
    if (m_syncFlags & SYNC_EQ) {
        // Cleared before the window check: without a settings window the request is dropped, not
        // tried again.
        m_syncFlags &= quint8(~SYNC_EQ);
        QByteArray gains;
        // One byte per band, in band order over all pages, not only the shown one.
        for (unsigned gain : m_currentGains)
            gains.append(char(gain & 0xFF));
        if (m_settingWindow) {
            m_settingWindow->sendSoundData(17, 81, gains.constData(), quint8(gains.size()));
            m_settingWindow->setSettingValue(QStringLiteral("EQMode"), int(m_currentMode));
            m_settingWindow->setSettingValue(QStringLiteral("EQValues"), getEQValueStringList(m_currentGains));
            // EQValues follows every mode, UserEQ only the User mode, so choosing a preset does
            // not overwrite the user's curve.
            if (m_currentMode == EQ_MODE_USER)
                m_settingWindow->setSettingValue(QStringLiteral("UserEQ"), getEQValueStringList(m_userGains));
        }
    }
    if (m_syncFlags & SYNC_SUBWOOFER)
        syncSubwoofer();
    if (m_syncFlags & SYNC_SOUND_FIELD)
        syncSoundField();
    syncFreqAndQ();
}

void SetSoundPanel::syncSubwoofer()
{
    m_syncFlags &= quint8(~SYNC_SUBWOOFER);
    if (!m_settingWindow)
        return;
    m_settingWindow->setSettingValue(QStringLiteral("Subwoofer"), m_subwooferLevel);
    const char level = char(m_subwooferLevel);
    m_settingWindow->sendSoundData(17, 85, &level, 1);
}

// Without rear speakers the fader stays in the middle.
void SetSoundPanel::syncSoundField()
{
    m_syncFlags &= quint8(~SYNC_SOUND_FIELD);
    if (!m_rearSpeakers)
        m_fieldY = m_fieldMax / 2;
    if (!m_settingWindow)
        return;
    m_settingWindow->setSettingValue(QStringLiteral("SoundField"), QPoint(m_fieldX, m_fieldY));
    const char field[2] = { char(m_fieldX), char(m_fieldY) };
    m_settingWindow->sendSoundData(17, 83, field, 2);
}

// Bit 0 stores the list, bit 1 sends the frame: outside the User mode the
// frames carry the default centre frequencies and Q.
void SetSoundPanel::syncFreqAndQ()
{
    // Taken over and cleared first, so each request is handled once even if the lines below return
    // early.
    const int qFlags = m_qSyncFlags;
    const int freqFlags = m_freqSyncFlags;
    m_qSyncFlags = 0;
    m_freqSyncFlags = 0;
    // Without band settings there is nothing to store: the lists kept from
    // a matching set-up stay.
    if (!m_settingWindow || m_bandSettings.isEmpty())
        return;
    const bool user = m_currentMode == EQ_MODE_USER;

    if (qFlags & 1) {
        // The stored list has the user's values in every mode, unlike the frame, so they are still
        // there when the User mode is chosen again.
        QStringList list;
        for (const FreqSetValues &values : m_bandSettings)
            list << QString::number(values.qValue);
        m_settingWindow->setSettingValue(QStringLiteral("EQQValueList"), list);
    }
    if (qFlags & 2) {
        QByteArray data;
        for (const FreqSetValues &values : m_bandSettings)
            appendBandWord(data, user ? values.qValue : kDefaultQ);
        m_settingWindow->sendSoundData(17, 113, data.constData(), quint8(data.size()));
    }

    if (freqFlags & 1) {
        QStringList list;
        for (const FreqSetValues &values : m_bandSettings)
            list << QString::number(values.freq);
        m_settingWindow->setSettingValue(QStringLiteral("EQFreqList"), list);
    }
    if (freqFlags & 2) {
        QByteArray data;
        for (const FreqSetValues &values : m_bandSettings)
            appendBandWord(data, user ? values.freq : values.defaultFreq);
        m_settingWindow->sendSoundData(17, 112, data.constData(), quint8(data.size()));
    }
}

// Tabs and geometry ----------------------------------------------------------

// Sound field -----------------------------------------------------------------

void SetSoundPanel::onSyncSoundField()
{
    onUpdateSoundFieldImgPos();
    startSync(SYNC_SOUND_FIELD);
}

// The marker's centre on the position's point of the picture.
void SetSoundPanel::onUpdateSoundFieldImgPos()
{
    QWidget *picture = ui->imgCarField;
    QWidget *marker = ui->imgFieldPos;
    const QPoint centre(fieldPixelOfStep(m_fieldX, picture->width(), m_fieldMax),
                        fieldPixelOfStep(m_fieldY, picture->height(), m_fieldMax));
    QPoint topLeft = centre - QPoint(marker->width() / 2, marker->height() / 2);
    QWidget *parent = marker->parentWidget();
    // The move below works in the coordinates of the marker's parent; if that is not the picture,
    // the point is carried over through its screen position.
    if (parent && parent != picture)
        topLeft = parent->mapFromGlobal(picture->mapToGlobal(topLeft));
    marker->move(topLeft);
}

void SetSoundPanel::setFieldPosition(int x, int y)
{
    m_fieldX = x;
    m_fieldY = y;
    onSyncSoundField();
}

void SetSoundPanel::on_btnDriver_clicked()
{
    // The cast drops the fraction: with a maximum of 14, 0.3 gives 4 for both axes, where the
    // middle is 7.
    setFieldPosition(int(m_fieldMax * 0.3), int(m_fieldMax * 0.3));
}

void SetSoundPanel::on_btnFront_clicked()
{
    setFieldPosition(m_fieldMax / 2, int(m_fieldMax * 0.3));
}

void SetSoundPanel::on_btnBack_clicked()
{
    setFieldPosition(m_fieldMax / 2, int(m_fieldMax * 0.7));
}

void SetSoundPanel::on_btnReset_clicked()
{
    setFieldPosition(m_fieldMax / 2, m_fieldMax / 2);
}

// A press, move or release on the car picture sets the position.
bool SetSoundPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->imgCarField
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseMove)) {
        // The cast is valid because only the three mouse event types get here; the position is
        // relative to the picture.
        const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
        m_fieldX = fieldStepOfTouch(pos.x(), ui->imgCarField->width(), m_fieldMax);
        m_fieldY = fieldStepOfTouch(pos.y(), ui->imgCarField->height(), m_fieldMax);
        onUpdateSoundFieldImgPos();
        startSync(SYNC_SOUND_FIELD);
        return true;
    }
    return ZovPanel::eventFilter(watched, event);
}

void SetSoundPanel::on_chkTabSel_clicked()
{
    if (ui->chkTabSel->isChecked()) {
        ui->tabWidget->setCurrentIndex(1);
        // Places the marker, and also stores and sends the position again although it has not
        // changed.
        onSyncSoundField();
    } else {
        ui->tabWidget->setCurrentIndex(0);
    }
}

void SetSoundPanel::setVisible(bool visible)
{
    ZovPanel::setVisible(visible);
    if (visible) {
        // setChecked emits no clicked signal, so on_chkTabSel_clicked does not run and the tab has
        // to be set as well.
        ui->tabWidget->setCurrentIndex(0);
        ui->chkTabSel->setChecked(false);
    }
}

void SetSoundPanel::placeTabContents()
{
    // Applies a pending layout now, so that the tab widget's size read below is the current one.
    ui->layoutMain->activate();
    const QSize size(ui->tabWidget->width() - 30, ui->tabWidget->height());
    ui->verticalLayoutWidget->resize(size);
    ui->verticalLayoutWidget_2->resize(size);
}

void SetSoundPanel::resizeEvent(QResizeEvent *event)
{
    ZovPanel::resizeEvent(event);
    ui->horizontalLayoutWidget_2->resize(event->size());
    placeTabContents();
    ui->imgFieldPos->raise();
    if (x() != 0)
        move(0, y());
}
