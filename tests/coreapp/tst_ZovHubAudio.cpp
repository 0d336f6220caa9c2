/*
 * Feeds the hub the requests and notices plugins would send and checks what comes out at three
 * places: the stub plugins' log, the levels of a fake mixer and a GPIO file in the test root. The
 * cases share one hub whose remembered channel decides whether a message is sent at all.
 * channelPerApp() therefore ends with video as the mode app, and settleOnVideo() brings the hub
 * back to that state around many of the later cases. Levels that rise are polled because they ramp
 * up, while drops to 0 are compared at once.
 */
#include "HubTestHelpers.h"

#include "FakeMixer.h"
#include "LinkDefine.h"
#include "ZovIniConfig.h"

#include <QKeyEvent>
#include <QTest>
#include <QWidget>

// Audio channels, the app-state word and soft volumes of the main program.
// Built twice: with a sound processor (HUB_SOUND_IC, channel frames to app
// 403) and without (mute notices to app 401). The channel and forced-mute
// memories live for the process, so the cases run in this order.
using namespace HubTest;

namespace {

#ifdef HUB_SOUND_IC
// A constant instead of further #ifdefs, so both kinds of expectation are compiled in both builds.
const bool kSoundIC = true;
#else
const bool kSoundIC = false;
#endif

// Steps 20, 18, 22 and 30 give the mixer values 104, 98, 109 and 125 listed below, so the two
// blocks have to be changed together.
const char kStartupApp[] =
        "MediaVolume=20\n"
        "NaviVolume=18\n"
        "VoiceVolume=22\n"
        "CallVolume=30\n";

// Values of the steps above.
const long kMedia = 104;
const long kNavi = 98;
const long kVoice = 109;
const long kCall = 125;
// 45 % of step 20 is step 9. The percentage applies to the step and not to the mixer value, which
// would give 46 from 104.
const long kDucked = 59;   // step 9: 45 % of 20

// Points at the mixer on main()'s stack and does not own it. main() sets it before a case can run.
FakeMixer *s_mixer = nullptr;

// Returns the level of channel 0, or -1 if the control or its channel is missing. The -1 keeps a
// missing control apart from a muted one, whose level is 0.
long volumeOf(const char *control)
{
    FakeMixer::Element *element = s_mixer->element(QLatin1String(control));
    return element ? element->channels.value(0, -1) : -1;
}

// Counts the writes to a control, which also reveals a write that leaves the level as it was. The
// name must be one of the controls main() adds, since there is no fallback here.
int writesOf(const char *control)
{
    return s_mixer->element(QLatin1String(control))->writes.size();
}

// Builds the frame fa 00, group, command, 01, value, check byte, af. Channel 3 uses group 17 and
// command 87 and gives fa0011570103beaf.
QString frameHex(quint8 group, quint8 command, quint8 value)
{
    QByteArray frame = QByteArray::fromHex("fa00");
    frame.append(char(group)).append(char(command)).append(char(1)).append(char(value));
    // The check byte is the XOR of the bytes before it, so it is worked out before it and the
    // closing af are appended. For channel 3: fa ^ 00 ^ 11 ^ 57 ^ 01 ^ 03 = be.
    char check = 0;
    for (char c : qAsConst(frame))
        check ^= c;
    frame.append(check).append(char(0xaf));
    return QString::fromLatin1(frame.toHex());
}

// What reached the audio hardware's owner: frames to app 403, notices to 401.
QStringList audioMessages()
{
    // Both kinds of message go into one list in log order, with a word in front telling them
    // apart. A case can thus notice a message of the wrong kind for its build.
    QStringList messages;
    for (const QString &line : ZovTest::stubLog()) {
        if (line.startsWith(QLatin1String("ZovSound event 51005 1 403 0 0 ")))
            messages << QStringLiteral("frame ") + line.section(QLatin1String("bytes="), 1);
        else if (line.startsWith(QLatin1String("Pelmora event 51007 1 401 20533 ")))
            messages << QStringLiteral("notify ") + line.section(QLatin1Char(' '), 6, 6);
    }
    return messages;
}

// With a sound processor the message carries the channel number. Without one it is merely a mute
// flag, 1 for channel 0 and 0 for the others, so that build cannot tell channel 3 from channel 4
// by the text.
QString channelMessage(int channel)
{
    if (kSoundIC)
        return QStringLiteral("frame ") + frameHex(17, 87, quint8(channel));
    return QStringLiteral("notify ") + (channel == 0 ? QLatin1String("1") : QLatin1String("0"));
}

// Used only in expectations for the sound processor build, as the other build has no message for a
// forced mute.
QString forceMuteMessage(int on)
{
    return QStringLiteral("frame ") + frameHex(19, 83, quint8(on));
}

// 51011 broadcasts as the launcher saw them: "<word> <bits>".
QStringList stateBroadcasts()
{
    // A broadcast is logged once per plugin that receives it. Reading the launcher's lines alone
    // yields one entry per broadcast, made of fields 5 and 6: the new word and the bits concerned.
    QStringList list;
    for (const QString &line : stubLines(QStringLiteral("Launcher event 51011 1 0 ")))
        list << line.section(QLatin1Char(' '), 5, 6);
    return list;
}

// Calls the slot by name, so the compiler does not check that it exists or that the argument types
// fit. Caller and hub are in the same thread, so the slot has finished when this returns.
void linkSound(int linkType, int soundType)
{
    QMetaObject::invokeMethod(hub(), "onLinkSoundChange", Q_ARG(int, linkType),
                              Q_ARG(int, soundType));
}

// Same way of calling as linkSound(), with the link type fixed to HiCar.
void linkStatus(int status)
{
    QMetaObject::invokeMethod(hub(), "onLinkStatusChange", Q_ARG(int, LinkType::HiCar),
                              Q_ARG(int, status));
}

// A key press as the main program's key filter sees it on its way to a window.
void pressKey(int key)
{
    // The filter is called directly, so the window needs neither showing nor focus.
    QWidget window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    hub()->eventFilter(&window, &press);
}

// Opens its own store object on the file at each call and returns -1 while the key is missing. The
// hub saves with a delay, so callers poll this with QTRY_COMPARE instead of reading once.
int savedStep(const QString &key)
{
    ZovIniConfig store(ZovTest::rootPath(QStringLiteral("/data/zovcfg/StartupApp.config")), 0);
    return store.value(key, -1).toInt();
}

// Prepares the product, start-up and audio files and five plugins before the hub exists. The one
// difference between the two builds is SoundType, which must agree with kSoundIC or the wrong kind
// of message would be expected.
bool prepareRoot()
{
    QByteArray product = "ProductId=Car-T100\nLauncherName=Launcher\nProductType=1\n"
                         "BlueToothType=1\nRadioType=1\nCanType=0\n";
    product += kSoundIC ? "SoundType=1\n" : "SoundType=0\n";
    // The chain stops at the first failure and the plugin loop keeps that result, so main() sees
    // false whichever part failed.
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), product)
            && ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), "ModeAppMemType=3\n")
            && ZovTest::writeFile(QStringLiteral("/data/zovcfg/StartupApp.config"), kStartupApp)
            && prepareGpio35() && writeAsoundrc();
    for (const char *name : { "Launcher", "Setting", "Backsight", "Pelmora", "ZovSound" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    return ok;
}

} // namespace

// The slots run as declared, and firstRefreshWithoutAudioSendsNothing() has to stay first: it
// needs a hub that has not chosen a channel yet. From channelPerApp() on, the cases start from
// video as the mode app.
class tst_ZovHubAudio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstRefreshWithoutAudioSendsNothing();
    void channelPerApp_data();
    void channelPerApp();
    void muteRequestOfModeApp();
    void previousModeAppMuted();
    void unitOrAccOffForcesMute_data();
    void unitOrAccOffForcesMute();
    void sourcePriority_data();
    void sourcePriority();
    void linkSoundOnlyFromECLink_data();
    void linkSoundOnlyFromECLink();
    void singleBitReactions();
    void severalBitsOnlyChangeTheWord();
    void linkStatusDuringBluetoothCall_data();
    void linkStatusDuringBluetoothCall();
    void volumeKeyWhileRinging_data();
    void volumeKeyWhileRinging();
    void softVolumeNotice_data();
    void softVolumeNotice();
    void powerOnWithoutStartupAppLiftsForcedMute();

private:
    void settleOnVideo();
};

// QTest calls this once before the other slots. Only the first start-up step is run, which is
// enough for the plugins the audio cases listen to.
void tst_ZovHubAudio::initTestCase()
{
    hub()->onFirstInit();
    QCOMPARE(QFile::exists(ZovTest::rootPath(QStringLiteral("/usr/lib/libZovSound.so"))), true);
    QCOMPARE(gpio35(), QByteArray("0"));   // driven low at construction
    // Messages sent during start-up are dropped, so the first case can expect an empty log.
    ZovTest::clearStubLog();
}

void tst_ZovHubAudio::firstRefreshWithoutAudioSendsNothing()
{
    // Music becomes the mode app but never asked for audio: no source.
    windowRequest(APP_ID_MUSIC, ZOV_REQUEST_MODE_APP);
    // The audio app is already music although nothing was sent: being the mode app settles whose
    // sound it would be, and the audio request decides whether there is a source.
    QCOMPARE(hub()->getAudioApp(), unsigned(APP_ID_MUSIC));
    QCOMPARE(audioMessages(), QStringList());
}

// Neighbouring rows never share a channel, since an unchanged channel would send nothing. AV in
// and AUX both use 5, so digital TV with 6 stands between them. Video comes last because the cases
// after this one expect it as the mode app.
void tst_ZovHubAudio::channelPerApp_data()
{
    QTest::addColumn<uint>("app");
    QTest::addColumn<int>("channel");

    QTest::newRow("music") << uint(APP_ID_MUSIC) << 3;
    QTest::newRow("radio") << uint(APP_ID_RADIO) << 4;
    QTest::newRow("Bluetooth") << uint(APP_ID_BLUETOOTH) << 2;
    QTest::newRow("AV in") << uint(APP_ID_AVIN) << 5;
    QTest::newRow("digital TV") << uint(APP_ID_DTV) << 6;
    QTest::newRow("AUX") << uint(APP_ID_AUX) << 5;
    QTest::newRow("settings: no source") << uint(APP_ID_SETTING) << 0;
    QTest::newRow("video") << uint(APP_ID_VIDEO) << 3;
}

void tst_ZovHubAudio::channelPerApp()
{
    QFETCH(uint, app);
    QFETCH(int, channel);

    // The window request comes first and its log is cleared, so the message checked below belongs
    // to the audio request alone.
    windowRequest(app, ZOV_REQUEST_MODE_APP);
    ZovTest::clearStubLog();
    audioRequest(app, ZOV_AUDIO_UNMUTE);
    // Channel 0 in the table means that no message is expected, not that a message for channel 0
    // is.
    const QStringList expected = channel ? QStringList{ channelMessage(channel) } : QStringList();
    QCOMPARE(audioMessages(), expected);

    // Nothing changed: nothing more is sent.
    hub()->refreshAppAudioChannel();
    QCOMPARE(audioMessages(), expected);
}

// Checks that a mute request reaches both sides: a message for channel 0 and the app's own control
// at 0.
void tst_ZovHubAudio::muteRequestOfModeApp()
{
    QCOMPARE(hub()->getCurModeApp(), unsigned(APP_ID_VIDEO));
    ZovTest::clearStubLog();
    audioRequest(APP_ID_VIDEO, ZOV_AUDIO_MUTE);
    QCOMPARE(audioMessages(), QStringList{ channelMessage(0) });
    QVERIFY(hub()->isAppSoftVolumeIsMute(APP_ID_VIDEO));
    QCOMPARE(volumeOf("softmaster"), 0L);

    // Any other request asks for audio.
    audioRequest(APP_ID_VIDEO, 0x1234);
    // The log was not cleared in between, so the list holds the mute followed by the return to
    // channel 3.
    QCOMPARE(audioMessages(), QStringList({ channelMessage(0), channelMessage(3) }));
    QVERIFY(!hub()->isAppSoftVolumeIsMute(APP_ID_VIDEO));
    // Polled, because the level climbs back in steps, unlike the immediate drop checked above.
    QTRY_COMPARE(volumeOf("softmaster"), kMedia);
}

// A change of mode app has to silence the app that loses its place, without a mute request from
// it.
void tst_ZovHubAudio::previousModeAppMuted()
{
    QCOMPARE(hub()->getCurModeApp(), unsigned(APP_ID_VIDEO));
    audioRequest(APP_ID_VIDEO, ZOV_AUDIO_UNMUTE);
    QTRY_COMPARE(volumeOf("softmaster"), kMedia);

    // The radio takes over: video's control goes silent.
    windowRequest(APP_ID_RADIO, ZOV_REQUEST_MODE_APP);
    QVERIFY(hub()->isAppSoftVolumeIsMute(APP_ID_VIDEO));
    QCOMPARE(volumeOf("softmaster"), 0L);

    // Being the mode app again is not enough by itself, so audio is asked for as well. This also
    // restores the state the next cases start from.
    windowRequest(APP_ID_VIDEO, ZOV_REQUEST_MODE_APP);
    audioRequest(APP_ID_VIDEO, ZOV_AUDIO_UNMUTE);
    QTRY_COMPARE(volumeOf("softmaster"), kMedia);
}

// Both bits mean on, so removing one of them is what switches the unit or the ACC off.
void tst_ZovHubAudio::unitOrAccOffForcesMute_data()
{
    QTest::addColumn<quint64>("bit");
    QTest::newRow("ACC off") << quint64(APP_STATE_ACC_ON);
    QTest::newRow("unit off") << quint64(APP_STATE_UNIT_ON);
}

void tst_ZovHubAudio::unitOrAccOffForcesMute()
{
    QFETCH(quint64, bit);

    ZovTest::clearStubLog();
    notify(APP_ID_MCU, APP_NOTIFY_REMOVE_APP_STATES, bit);
    // Two refreshes follow one notice to tell the messages apart: the channel change is sent once,
    // while the forced mute goes out with both refreshes.
    hub()->refreshAppAudioChannel();
    hub()->refreshAppAudioChannel();
    if (kSoundIC) {
        // The forced mute is sent on every refresh while it lasts.
        QCOMPARE(audioMessages(), QStringList({ channelMessage(0), forceMuteMessage(1),
                                                forceMuteMessage(1) }));
    } else {
        QCOMPARE(audioMessages(), QStringList{ channelMessage(0) });
    }

    // On the way back the lift of the forced mute appears once although the refresh runs twice, so
    // it is sent on the change and not repeated.
    ZovTest::clearStubLog();
    notify(APP_ID_MCU, APP_NOTIFY_ADD_APP_STATES, bit);
    hub()->refreshAppAudioChannel();
    hub()->refreshAppAudioChannel();
    if (kSoundIC)
        QCOMPARE(audioMessages(), QStringList({ channelMessage(3), forceMuteMessage(0) }));
    else
        QCOMPARE(audioMessages(), QStringList{ channelMessage(3) });
}

// Video is the mode app with audio, on channel 3, every level at its step.
void tst_ZovHubAudio::settleOnVideo()
{
    // Four call bits from two sources. Any of them left set by a failed case would keep the audio
    // away from video.
    const quint64 calls = APP_STATE_BT_CALL | APP_STATE_BT_CALL_TALKING | APP_STATE_OTHER_CALL
            | APP_STATE_OTHER_CALL_TALKING;
    if (hub()->getAppStatesWord() & calls)
        hub()->removeAppStates(calls);
    // Sound type 2 on the ECLink link clears its voice and audio flags, as
    // linkSoundOnlyFromECLink() shows.
    linkSound(6, 2);
    // Needed because removing several bits at once changes the word without choosing the channel
    // again.
    hub()->refreshAppAudioChannel();
    // Video is not requested here but taken for granted, so it must already be the mode app. A
    // failing check leaves only this helper: the calling case is marked as failed but runs on.
    QCOMPARE(hub()->getAudioApp(), unsigned(APP_ID_VIDEO));
    QVERIFY(!hub()->isAppSoftVolumeIsMute(APP_ID_VIDEO));
    QTRY_COMPARE(volumeOf("softmaster2"), kMedia);
    QTRY_COMPARE(volumeOf("softmaster"), kMedia);
}

// The rows put sources against each other. A Bluetooth call beats both link voice and another
// source's call: channel 2 with the media control at 0. Another source's call beats link audio but
// stays on channel 3, with the mode app muted. Link voice alone does not mute the mode app, it
// lowers media to step 9, which is 59.
void tst_ZovHubAudio::sourcePriority_data()
{
    QTest::addColumn<quint64>("states");
    QTest::addColumn<int>("soundType");     // of the ECLink link: 0 none, 1 audio, 3 voice
    QTest::addColumn<int>("channel");
    QTest::addColumn<long>("media");        // the projection links' media control
    QTest::addColumn<long>("voicePath");    // control 3, -1 not looked at
    QTest::addColumn<long>("naviPath");     // control 4, -1 not looked at
    QTest::addColumn<bool>("modeAppMuted");

    const quint64 btCall = APP_STATE_BT_CALL;
    const quint64 otherCall = APP_STATE_OTHER_CALL;
    QTest::newRow("Bluetooth call") << btCall << 0 << 2 << 0L << kCall << -1L << false;
    QTest::newRow("Bluetooth call talked") << quint64(APP_STATE_BT_CALL_TALKING) << 0 << 2 << 0L
                                           << kCall << -1L << false;
    QTest::newRow("call of another source") << otherCall << 0 << 3 << kMedia << kCall << -1L
                                            << true;
    QTest::newRow("other call talked") << quint64(APP_STATE_OTHER_CALL_TALKING) << 0 << 3 << kMedia
                                       << kCall << -1L << true;
    QTest::newRow("link voice") << quint64(0) << 3 << 3 << kDucked << -1L << kNavi << false;
    QTest::newRow("link audio") << quint64(0) << 1 << 3 << kMedia << kVoice << -1L << true;
    QTest::newRow("Bluetooth call over link voice") << btCall << 3 << 2 << 0L << kCall << -1L
                                                    << false;
    QTest::newRow("other call over link audio") << otherCall << 1 << 3 << kMedia << kCall << -1L
                                                << true;
    QTest::newRow("other call with Bluetooth call") << (btCall | otherCall) << 0 << 2 << 0L
                                                    << kCall << -1L << false;
}

// Sets up the link sound and the call bits, refreshes once and compares the channel, the mixer
// controls and the mode app's mute.
void tst_ZovHubAudio::sourcePriority()
{
    QFETCH(quint64, states);
    QFETCH(int, soundType);
    QFETCH(int, channel);
    QFETCH(long, media);
    QFETCH(long, voicePath);
    QFETCH(long, naviPath);
    QFETCH(bool, modeAppMuted);

    settleOnVideo();
    ZovTest::clearStubLog();

    // 0 stands for no link sound, so nothing is sent and the flags stay as settleOnVideo() left
    // them.
    if (soundType)
        linkSound(6, soundType);
    if (states)
        notify(APP_ID_BLUETOOTH, APP_NOTIFY_ADD_APP_STATES, states);
    // One row sends two call bits in a single notice, which by itself does not choose the channel
    // again. The explicit refresh makes the rows comparable.
    hub()->refreshAppAudioChannel();

    // Video was already on channel 3, so a source that also uses 3 sends nothing. Any other
    // channel gives exactly one message.
    QCOMPARE(audioMessages(), channel == 3 ? QStringList() : QStringList{ channelMessage(channel) });
    QCOMPARE(volumeOf("softmaster2"), media);
    QCOMPARE(volumeOf("softmaster5"), media);
    if (voicePath >= 0)
        QCOMPARE(volumeOf("softmaster4"), voicePath);
    if (naviPath >= 0)
        QCOMPARE(volumeOf("softmaster1"), naviPath);
    QCOMPARE(hub()->isAppSoftVolumeIsMute(APP_ID_VIDEO), modeAppMuted);
    // Looked at only for a muted mode app. Link voice, for example, leaves the mode app unmuted at
    // a lowered level.
    if (modeAppMuted)
        QCOMPARE(volumeOf("softmaster"), 0L);

    // Over: the mode app has its channel, its control and its level back.
    settleOnVideo();
}

// Link type 6 is the one whose sound counts: voice sets flag 4 and audio sets flag 8. An unknown
// sound type, or the same types from links 0 and 1, leave the flags at 0.
void tst_ZovHubAudio::linkSoundOnlyFromECLink_data()
{
    QTest::addColumn<int>("linkType");
    QTest::addColumn<int>("soundType");
    QTest::addColumn<int>("flags");

    QTest::newRow("ECLink voice") << 6 << 3 << 4;
    QTest::newRow("ECLink audio") << 6 << 1 << 8;
    QTest::newRow("ECLink unknown sound") << 6 << 7 << 0;
    QTest::newRow("CarPlay voice") << 0 << 3 << 0;
    QTest::newRow("CarLife audio") << 1 << 1 << 0;
}

void tst_ZovHubAudio::linkSoundOnlyFromECLink()
{
    QFETCH(int, linkType);
    QFETCH(int, soundType);
    QFETCH(int, flags);

    linkSound(linkType, soundType);
    QCOMPARE(hub()->getLinkSoundFlags(), flags);
    // Resets the flags for the next row, and checks at the same time that sound type 2 clears
    // whichever one was set.
    linkSound(6, 2);
    QCOMPARE(hub()->getLinkSoundFlags(), 0);
    settleOnVideo();
}

// Follows the side effects of call bits that arrive one per notice: GPIO 35, the channel, the call
// control and the broadcasts. The word read at the start is the base for all expected words, so
// the case does not depend on which other bits are set.
void tst_ZovHubAudio::singleBitReactions()
{
    settleOnVideo();
    ZovTest::clearStubLog();
    const quint64 word = hub()->getAppStatesWord();
    auto state = [](quint64 w, quint64 bits) { return QStringLiteral("%1 %2").arg(w).arg(bits); };

    // A Bluetooth call: GPIO 35 high, the call channel.
    notify(APP_ID_BLUETOOTH, APP_NOTIFY_ADD_APP_STATES, APP_STATE_BT_CALL);
    QCOMPARE(gpio35(), QByteArray("1"));
    QCOMPARE(audioMessages(), QStringList{ channelMessage(2) });
    QCOMPARE(hub()->getTag(APP_TAG_APP_STATE).toULongLong(), word | APP_STATE_BT_CALL);

    // Talking: the call path rises to the call step.
    notify(APP_ID_BLUETOOTH, APP_NOTIFY_ADD_APP_STATES, APP_STATE_BT_CALL_TALKING);
    QTRY_COMPARE(volumeOf("softmaster3"), kCall);
    // Connecting is tested while a call is running and must not cause another audio message, so
    // the list still holds the single change to channel 2.
    notify(APP_ID_BLUETOOTH, APP_NOTIFY_ADD_APP_STATES, APP_STATE_BT_CONNECTED);
    QCOMPARE(audioMessages(), QStringList{ channelMessage(2) });

    // The phone goes: its calls end first, each with its own notice.
    ZovTest::clearStubLog();
    // One removal leads to three broadcasts. The talking bit goes first, then the call bit, then
    // the connection, and each word sent already lacks the bit it names. A plugin thus never sees
    // a call without a connected phone.
    notify(APP_ID_BLUETOOTH, APP_NOTIFY_REMOVE_APP_STATES, APP_STATE_BT_CONNECTED);
    const quint64 all = word | APP_STATE_BT_CALL | APP_STATE_BT_CALL_TALKING | APP_STATE_BT_CONNECTED;
    QCOMPARE(stateBroadcasts(), QStringList({
        state(all & ~APP_STATE_BT_CALL_TALKING, APP_STATE_BT_CALL_TALKING),
        state(word | APP_STATE_BT_CONNECTED, APP_STATE_BT_CALL),
        state(word, APP_STATE_BT_CONNECTED),
    }));
    QCOMPARE(gpio35(), QByteArray("0"));
    // 106 is the level of the call control outside a call, and it is reached by a ramp from 125.
    QTRY_COMPARE(volumeOf("softmaster3"), 106L);
    QCOMPARE(audioMessages(), QStringList{ channelMessage(3) });   // recomputed once
    QCOMPARE(hub()->getTag(APP_TAG_APP_STATE).toULongLong(), word);

    // A call of another source ends: the call path idles, the channel is recomputed.
    notify(APP_ID_MCU, APP_NOTIFY_ADD_APP_STATES, APP_STATE_OTHER_CALL_TALKING);
    QTRY_COMPARE(volumeOf("softmaster3"), kCall);
    notify(APP_ID_MCU, APP_NOTIFY_ADD_APP_STATES, APP_STATE_OTHER_CALL);
    QVERIFY(hub()->isAppSoftVolumeIsMute(APP_ID_VIDEO));
    notify(APP_ID_MCU, APP_NOTIFY_REMOVE_APP_STATES, APP_STATE_OTHER_CALL_TALKING);
    notify(APP_ID_MCU, APP_NOTIFY_REMOVE_APP_STATES, APP_STATE_OTHER_CALL);
    QTRY_COMPARE(volumeOf("softmaster3"), 106L);
    QVERIFY(!hub()->isAppSoftVolumeIsMute(APP_ID_VIDEO));

    // Removing a call bit that is not set: only the word's notice.
    ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio35/value"), "untouched");
    const int callWrites = writesOf("softmaster3");
    ZovTest::clearStubLog();
    notify(APP_ID_BLUETOOTH, APP_NOTIFY_REMOVE_APP_STATES, APP_STATE_BT_CALL);
    // The notice goes out although the word did not change, so plugins must not take a broadcast
    // as proof of a change.
    QCOMPARE(stateBroadcasts(), QStringList{ state(word, APP_STATE_BT_CALL) });
    QCOMPARE(gpio35(), QByteArray("untouched"));
    QCOMPARE(writesOf("softmaster3"), callWrites);
    QCOMPARE(audioMessages(), QStringList());
}

// The counterpart of singleBitReactions(): the same call bits, but two in one notice. The word and
// the broadcast follow, while GPIO, call control and channel stay as they are.
void tst_ZovHubAudio::severalBitsOnlyChangeTheWord()
{
    settleOnVideo();
    ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio35/value"), "untouched");
    const int callWrites = writesOf("softmaster3");
    const quint64 word = hub()->getAppStatesWord();
    const quint64 bits = APP_STATE_BT_CALL | APP_STATE_BT_CALL_TALKING;
    ZovTest::clearStubLog();

    notify(APP_ID_BLUETOOTH, APP_NOTIFY_ADD_APP_STATES, bits);
    QCOMPARE(hub()->getTag(APP_TAG_APP_STATE).toULongLong(), word | bits);
    notify(APP_ID_BLUETOOTH, APP_NOTIFY_REMOVE_APP_STATES, bits);
    QCOMPARE(hub()->getTag(APP_TAG_APP_STATE).toULongLong(), word);

    QCOMPARE(stateBroadcasts(), QStringList({ QStringLiteral("%1 %2").arg(word | bits).arg(bits),
                                              QStringLiteral("%1 %2").arg(word).arg(bits) }));
    QCOMPARE(gpio35(), QByteArray("untouched"));
    QCOMPARE(writesOf("softmaster3"), callWrites);
    QCOMPARE(audioMessages(), QStringList());
}

// The calls are a list because the reactions need one bit per notice. The talking rows therefore
// send the call bit and then the talking bit.
void tst_ZovHubAudio::linkStatusDuringBluetoothCall_data()
{
    QTest::addColumn<QList<quint64>>("calls");   // call bits, one notice each
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<long>("media");

    const QList<quint64> ringing{ APP_STATE_BT_CALL };
    const QList<quint64> talking{ APP_STATE_BT_CALL, APP_STATE_BT_CALL_TALKING };
    const QList<int> prompt{ LinkStatus::VoiceOn, LinkStatus::VoiceOff };
    // A Bluetooth call holds media at 0 whatever the link does.
    QTest::newRow("voice ends while talking") << talking << prompt << 0L;
    QTest::newRow("voice ends while ringing") << ringing << prompt << 0L;
    QTest::newRow("audio ends while talking")
            << talking << QList<int>{ LinkStatus::AudioOn, LinkStatus::AudioOff } << 0L;
    QTest::newRow("audio off alone while talking") << talking << QList<int>{ LinkStatus::AudioOff } << 0L;
    QTest::newRow("other status while talking") << talking << QList<int>{ 4 } << 0L;
    // Without a call the duck is lifted.
    QTest::newRow("voice ends, no call") << QList<quint64>() << prompt << kMedia;
}

void tst_ZovHubAudio::linkStatusDuringBluetoothCall()
{
    QFETCH(QList<quint64>, calls);
    QFETCH(QList<int>, statuses);
    QFETCH(long, media);

    settleOnVideo();
    // The link must be reported as connected before its status changes, and it is taken back at
    // the end of the case.
    notify(APP_ID_HICAR, APP_NOTIFY_HICAR_LINKCHANGE, 1);
    for (const quint64 bit : calls)
        notify(APP_ID_BLUETOOTH, APP_NOTIFY_ADD_APP_STATES, bit);
    // Media falls to 0 as soon as the call bit arrives, so no waiting is needed. Without a call
    // there is nothing to check yet.
    if (!calls.isEmpty())
        QCOMPARE(volumeOf("softmaster"), 0L);

    for (const int status : statuses)
        linkStatus(status);
    // A fixed wait instead of polling: QTRY_COMPARE would accept the 0 at once, before a wrong
    // rise had time to start.
    QVERIFY(ZovTest::passTimers(400));   // a rise ramps over 250 ms
    QCOMPARE(volumeOf("softmaster"), media);
    QCOMPARE(volumeOf("softmaster2"), media);
    QCOMPARE(volumeOf("softmaster5"), media);

    // The call ends: media comes back.
    for (auto it = calls.crbegin(); it != calls.crend(); ++it)
        notify(APP_ID_BLUETOOTH, APP_NOTIFY_REMOVE_APP_STATES, *it);
    notify(APP_ID_HICAR, APP_NOTIFY_HICAR_LINKCHANGE, 0);
    QTRY_COMPARE(volumeOf("softmaster"), kMedia);
    QTRY_COMPARE(volumeOf("softmaster2"), kMedia);
}

// The start-up step is 20, so one key press gives 21 or 19.
void tst_ZovHubAudio::volumeKeyWhileRinging_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("step");
    QTest::newRow("volume up") << int(Qt::Key_VolumeUp) << 21;
    QTest::newRow("volume down") << int(Qt::Key_VolumeDown) << 19;
}

// A volume key during a call must change and save the media step without making media audible. The
// new step is heard only after the call is over.
void tst_ZovHubAudio::volumeKeyWhileRinging()
{
    QFETCH(int, key);
    QFETCH(int, step);

    if (kSoundIC)
        QSKIP("with a sound processor the settings app takes the volume keys");
    settleOnVideo();
    notify(APP_ID_BLUETOOTH, APP_NOTIFY_ADD_APP_STATES, APP_STATE_BT_CALL);
    QCOMPARE(volumeOf("softmaster"), 0L);

    // The media step moves and is kept, but the ringing call keeps media at 0.
    pressKey(key);
    // The tag changes with the key press itself, whereas the file follows after the save delay and
    // has to be polled.
    QCOMPARE(hub()->getTag(APP_TAG_MEDIA_VOLUME).toInt(), step);
    QTRY_COMPARE(savedStep(QStringLiteral("MediaVolume")), step);
    QCOMPARE(volumeOf("softmaster"), 0L);
    QCOMPARE(volumeOf("softmaster2"), 0L);

    // Answered: still 0 while talking.
    notify(APP_ID_BLUETOOTH, APP_NOTIFY_ADD_APP_STATES, APP_STATE_BT_CALL_TALKING);
    // Long enough for a complete 250 ms ramp, so a rise started by mistake would be visible here.
    QVERIFY(ZovTest::passTimers(400));
    QCOMPARE(volumeOf("softmaster"), 0L);
    QCOMPARE(volumeOf("softmaster2"), 0L);

    // Hung up: media at the new step.
    const long value = ZovHub::softVolumeValue(quint8(step));
    notify(APP_ID_BLUETOOTH, APP_NOTIFY_REMOVE_APP_STATES, APP_STATE_BT_CALL_TALKING);
    notify(APP_ID_BLUETOOTH, APP_NOTIFY_REMOVE_APP_STATES, APP_STATE_BT_CALL);
    QTRY_COMPARE(volumeOf("softmaster"), value);
    QTRY_COMPARE(volumeOf("softmaster2"), value);

    // Back to the start-up step for the cases after.
    notify(APP_ID_SETTING, APP_NOTIFY_SOFT_VOLUME, quint64(SOFT_VOL_MEDIA) << 8 | 20);
    QCOMPARE(volumeOf("softmaster"), kMedia);
}

// Steps above 32 are stored as 32, unlike a step read from the file at start-up. A media notice
// for 33 is sent as 4 * 256 + 33 = 1057, and 255 is the largest step the low byte can hold. Media
// moves three controls, the other classes one each.
void tst_ZovHubAudio::softVolumeNotice_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("key");
    QTest::addColumn<uint>("tag");
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<int>("stored");

    QTest::newRow("navigation") << 1 << 10 << "NaviVolume" << uint(APP_TAG_NAVI_VOLUME)
                                << QStringList{ "softmaster1" } << 10;
    QTest::newRow("voice above 32") << 2 << 40 << "VoiceVolume" << uint(APP_TAG_VOICE_VOLUME)
                                    << QStringList{ "softmaster4" } << 32;
    QTest::newRow("call 0") << 3 << 0 << "CallVolume" << uint(APP_TAG_CALL_VOLUME)
                            << QStringList{ "softmaster3" } << 0;
    QTest::newRow("media 33") << 4 << 33 << "MediaVolume" << uint(APP_TAG_MEDIA_VOLUME)
                              << QStringList{ "softmaster2", "softmaster", "softmaster5" } << 32;
    QTest::newRow("media 255") << 4 << 255 << "MediaVolume" << uint(APP_TAG_MEDIA_VOLUME)
                               << QStringList{ "softmaster2", "softmaster", "softmaster5" } << 32;
    QTest::newRow("media 7") << 4 << 7 << "MediaVolume" << uint(APP_TAG_MEDIA_VOLUME)
                             << QStringList{ "softmaster2", "softmaster", "softmaster5" } << 7;
}

// The rows leave their steps in place, with media ending at 7. Levels such as kMedia no longer
// hold after this case, so a case that needs them belongs before it.
void tst_ZovHubAudio::softVolumeNotice()
{
    QFETCH(int, type);
    QFETCH(int, step);
    QFETCH(QString, key);
    QFETCH(uint, tag);
    QFETCH(QStringList, controls);
    QFETCH(int, stored);

    notify(APP_ID_SETTING, APP_NOTIFY_SOFT_VOLUME, quint64(type) << 8 | quint64(step));
    QCOMPARE(hub()->getTag(tag).toInt(), stored);
    // Compared without polling, so a volume notice has to set its controls at once and not by a
    // ramp.
    for (const QString &control : controls)
        QCOMPARE(volumeOf(control.toLatin1().constData()), long(ZovHub::softVolumeValue(stored)));
    QTRY_COMPARE(savedStep(key), stored);

    // Another class leaves every level alone.
    notify(APP_ID_SETTING, APP_NOTIFY_SOFT_VOLUME, quint64(5) << 8 | quint64(step));
    QCOMPARE(hub()->getTag(tag).toInt(), stored);
    for (const QString &control : controls)
        QCOMPARE(volumeOf(control.toLatin1().constData()), long(ZovHub::softVolumeValue(stored)));
}

// Checks that power-on lifts the forced mute even when no app is started that would ask for audio.
void tst_ZovHubAudio::powerOnWithoutStartupAppLiftsForcedMute()
{
    // The radio was left with back: no start-up app comes back at power-on.
    windowRequest(APP_ID_RADIO, ZOV_REQUEST_MODE_APP);
    audioRequest(APP_ID_RADIO, ZOV_AUDIO_UNMUTE);
    windowRequest(APP_ID_RADIO, ZOV_REQUEST_BACK);
    // Leaving the radio with back saves the main app as the start-up app. Polling until it is in
    // the file makes sure that the power cycle starts from there.
    QTRY_COMPARE(savedStep(QStringLiteral("StartupApp")), int(APP_ID_MAIN));
    hub()->onPowerOff();
    // The messages of switching off are dropped, so the list below belongs to power-on alone. With
    // a sound processor it holds just the lift, otherwise nothing.
    ZovTest::clearStubLog();

    hub()->onPowerOn();
    QVERIFY(hub()->getAppStatesWord() & APP_STATE_UNIT_ON);
    QCOMPARE(audioMessages(), kSoundIC ? QStringList{ forceMuteMessage(0) } : QStringList());

    // The driver mutes, then picks the radio: the mute stays.
    ZovTest::clearStubLog();
    notify(APP_ID_SETTING, APP_NOTIFY_ADD_APP_STATES, APP_STATE_USER_MUTE);
    windowRequest(APP_ID_RADIO, ZOV_REQUEST_MODE_APP);
    audioRequest(APP_ID_RADIO, ZOV_AUDIO_UNMUTE);
    // Only the channel is sent. In the sound processor build a lift of the forced mute would
    // appear here as a second message.
    QCOMPARE(audioMessages(), QStringList{ channelMessage(4) });
    notify(APP_ID_SETTING, APP_NOTIFY_REMOVE_APP_STATES, APP_STATE_USER_MUTE);
}

// The root, the mixer with its controls and the save delay are in place before the hub is built.
// Locals are destroyed in reverse order, so the test object goes first, then the hub, then the
// mixer.
int main(int argc, char **argv)
{
    if (!prepareRoot()) {
        qCritical("cannot prepare the test root");
        return 1;
    }
    // The mixer outlives the application's controls.
    FakeMixer mixer;
    for (const char *name : { "softmaster", "softmaster1", "softmaster2", "softmaster3",
                              "softmaster4", "softmaster5" })
        mixer.addElement(QLatin1String(name), 0, 127, 100);
    // The helpers above reach the mixer through this pointer, so it is set before any case runs.
    s_mixer = &mixer;
    ZovIniConfig::setSaveDelay(100);   // the stores' deferred save, 1 s on the unit
    ZovHub app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_ZovHubAudio tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_ZovHubAudio.moc"
