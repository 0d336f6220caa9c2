#pragma once

#include <QtGlobal>

class LocalDbusServerAirPlayInterface;
class LocalDbusServerAndroidCarlifeInterface;
class LocalDbusServerAutoInterface;
class LocalDbusServerCarplayInterface;
class LocalDbusServerECLinkInterface;
class LocalDbusServerMirrorInterface;
class QDBusServiceWatcher;
class ZovLink;

// The bus side of ZovLink: the six service proxies, the bus-name watcher and
// one link-command handler per link. The proxies and the watcher are Qt
// children of the ZovLink object and go with it.
class LinkPrivate
{
public:
    explicit LinkPrivate(ZovLink *link);
    ~LinkPrivate();

    void initialize();
    void connectAllSlots();
    void checkServiceIsStarted(int linkType);

    void requestCarplayHandler(int command);
    void requestCarplayWirelessHandler(int command);
    void requestCarlifeHandler(int linkType, int command);
    void requestMirrorHandler(int linkType, int command);
    void requestAutoHandler(int command);
    void requestAutoWirelessHandler(int command);
    void requestECLinkHandler(int command);
    void requestAirPlayHandler(int linkType, int command);

    LocalDbusServerMirrorInterface *mirror = nullptr;
    LocalDbusServerCarplayInterface *carplay = nullptr;
    LocalDbusServerAndroidCarlifeInterface *carlife = nullptr;
    LocalDbusServerAutoInterface *autoLink = nullptr;
    LocalDbusServerECLinkInterface *eclink = nullptr;
    LocalDbusServerAirPlayInterface *airplay = nullptr;
    QDBusServiceWatcher *watcher = nullptr;
    ZovLink *q;

private:
    Q_DISABLE_COPY(LinkPrivate)
};
