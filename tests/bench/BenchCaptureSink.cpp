// A settings app (app 8) for bench_MCUAdapter that takes the capture reports
// and does nothing with them but look at their bytes, so the figures show
// the adapter's side of capturing.
#include "ZovEvent.h"
#include "ZovPlugin.h"

namespace {

class BenchCaptureSink : public ZovPlugin
{
public:
    ZovMainWindow *createMainWindow() override { return nullptr; }
    void customEvent(QEvent *event) override
    {
        if (event && ZovEvent::isZovEventType(event->type()))
            m_bytes += static_cast<ZovEvent *>(event)->getByteArrayParam().size();
    }

private:
    qint64 m_bytes = 0;
};

} // namespace

ZOV_PLUGIN_EXPORT ZovPlugin *create()
{
    return new BenchCaptureSink;
}

ZOV_PLUGIN_EXPORT void destroy(ZovPlugin *plugin)
{
    delete plugin;
}
