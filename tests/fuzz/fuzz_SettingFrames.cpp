// Frames from the MCU as the main program forwards them to the settings
// window (key samples and virtual keys while learning, the sound
// processor's limits): any bytes, taken as one frame, with both learning
// tools open. A tool gets a frame only when it holds every data byte its
// length byte announces.
#include "FuzzWorld.h"

#include "SettingWindow.h"
#include "TestHostApp.h"
#include "factory/FKLearnWindow.h"
#include "factory/VKLearnWindow.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

namespace {

SettingWindow *g_window = nullptr;
FKLearnWindow *g_keys = nullptr;
int g_keySamples = 0;
int g_virtualKeys = 0;

// The learning tools report what they got in their log lines (the key
// window's at debug level).
void countHandOvers(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QLatin1String("FKLearnWindow::onRecvKeyDatas")))
        ++g_keySamples;
    else if (message.startsWith(QLatin1String("VKLearnWindow::onRecvProtocol")))
        ++g_virtualKeys;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    new TestHostApp(appArgc, appArgv);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false\nzov.plugin.setting.debug=true"));
    qInstallMessageHandler(countHandOvers);
    g_window = new SettingWindow;
    g_keys = new FKLearnWindow(APP_ID_SWC_LEARN);
    g_keys->onLoadUiSkin();
    new VKLearnWindow;
    ZovFuzz::drainEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 512)
        return 0;
    const QByteArray frame(reinterpret_cast<const char *>(data), int(size));
    g_keySamples = 0;
    g_virtualKeys = 0;
    // A key chosen, so that the samples are taken apart, collected and learned.
    if (!g_keys->currentKey())
        g_keys->setCurLearnKey(Qt::Key_Home, g_keys->keyButton(Qt::Key_Home));
    g_window->onRecvProtocol(frame);
    ZovFuzz::drainEvents();
    if (g_keySamples == 0 && g_virtualKeys == 0)
        return 0;
    ZOV_FUZZ_CHECK(g_keySamples + g_virtualKeys == 1, "one frame reached a tool twice");
    ZOV_FUZZ_CHECK(frame.size() >= 7 + quint8(frame.at(4)), "a cut frame reached a tool");
    ZOV_FUZZ_CHECK(quint8(frame.at(2)) == 19, "a foreign group reached a tool");
    return 0;
}
