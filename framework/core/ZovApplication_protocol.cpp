#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"

namespace {

// Sequence byte of the frames this process sends to the MCU plugin. Used from
// the GUI thread only.
quint8 s_pelmoraSequence = 0;

} // namespace

quint8 ZovApplication::sendMsgToPelmora(quint8 group, quint8 command, const quint8 *data,
                                        quint8 length)
{
    ZovEvent event(APP_ID_MAIN, APP_ID_MCU, ZOV_EVENT_PROTOCOL);
    const quint8 sequence = s_pelmoraSequence++;
    event.setByteArrayParams(makeProtocolPackage(sequence, group, command, data, length));
    QCoreApplication::sendEvent(this, &event);
    return s_pelmoraSequence;
}
