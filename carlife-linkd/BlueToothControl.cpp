/*
 * Keeps the Bluetooth data of both sides and turns it into CarLife messages to the phone.
 * configMDBT takes the head unit's address and PIN, announces the pairing features and starts
 * identification; later pairing and call messages reuse the stored values. One mutex guards the
 * fields, and the senders copy what they need under it and make the library call after releasing
 * it, so a slow link does not hold up the other threads.
 */
#include "BlueToothControl.h"

#include "CCarLifeLib.h"
#include "ZovRoot.h"

#include <QDebug>
#include <QFile>

using namespace CommonUtilH;

BlueToothControl *BlueToothControl::instance()
{
    // Built once, even if several threads arrive together, and never deleted, so the pointer stays
    // valid until the process ends.
    static BlueToothControl *control = [] {
        qDebug("=== carlife new BlueToothControl\r");
        return new BlueToothControl;
    }();
    return control;
}

// The feature reply goes out first, then the new address and PIN are stored, then identification
// starts with that address.
void BlueToothControl::configMDBT(const std::string &address, const std::string &pin, bool autoPair)
{
    FeatureConfigItem internalUi;
    internalUi.key = "BLUETOOTH_INTERNAL_UI";
    internalUi.value = autoPair ? 1 : 0;
    FeatureConfigItem autoPairItem;
    autoPairItem.key = "BLUETOOTH_AUTO_PAIR";
    autoPairItem.value = autoPair ? 1 : 0;
    // The items form a linked list on the stack: autoPairItem leads to internalUi, and count must
    // match the two. They live only until this method returns.
    autoPairItem.next = &internalUi;
    FeatureConfigList list;
    list.count = 2;
    list.first = &autoPairItem;
    CCarLifeLibH::CCarLifeLib::getInstance()->cmdFeatureConfigResponse(&list);

    qDebug("configMDBT addr = %s\r\n", address.c_str());
    {
        // The inner block ends the lock before BTBeginIdentify takes the same mutex; holding it
        // across that call would deadlock.
        std::lock_guard<std::mutex> guard(m_lock);
        m_address = address;
        m_pin = pin;
    }
    BTBeginIdentify();
}

void BlueToothControl::BTBeginIdentify()
{
    BTStartIdentifyReq request;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        request.address = m_address;
    }
    qDebug("BTBeginIdentify: BT addr: %s", request.address.c_str());
    CCarLifeLibH::CCarLifeLib::getInstance()->cmdBTStartIdentifyReq(&request);
}

// The first value travels as status and the second as secondStatus. The stored PIN fills both
// passKey and randomizer, so configMDBT has to run before this.
void BlueToothControl::sendPairStatus(int first, int second)
{
    HUBTPairInfo info;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        info.address = m_address;
        info.passKey = m_pin;
        info.randomizer = m_pin;
        info.name = "CAR WL";
    }
    info.uuid = "00001101-0000-1000-8000-00805F9B0000";
    info.status = first;
    info.secondStatus = second;
    qDebug("----send bt auto pair info----");
    // Only the address, name and status are printed, which keeps the PIN out of the log.
    qDebug("%s,%s,%d", info.address.c_str(), info.name.c_str(), first);
    CCarLifeLibH::CCarLifeLib::getInstance()->cmdHUBTPairInfro(&info);
}

// The number may be empty, as it is for call states that concern no new caller. The address sent
// is the head unit's, not the phone's.
void BlueToothControl::sendHfpIndication(int state, const std::string &number)
{
    BtHfpIndication indication;
    indication.state = state;
    indication.phoneNumber = number;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        indication.address = m_address;
    }
    qDebug("----send bt indication----");
    qDebug("%s,%s,,%d", indication.address.c_str(), number.c_str(), state);
    const int ret = CCarLifeLibH::CCarLifeLib::getInstance()->cmdBtHfpIndication(&indication);
    qDebug("ret  = %d bt hfp indication \r\n", ret);
}

void BlueToothControl::setState(int state)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_state = state;
}

void BlueToothControl::setName(const std::string &name)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_name = name;
}

void BlueToothControl::setCurMDBTInfo(const MDBTRequest &request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_phoneAddress = request.address;
    m_phoneOsType = request.osType;
}

// Only the address is kept from the result; its status is not stored. This setter, setCurMDBTInfo
// and setPhoneAddress write the same field, so the latest call wins.
void BlueToothControl::setIdentifyResult(const IdentifyResult &result)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_phoneAddress = result.address;
}

void BlueToothControl::setPhoneAddress(const std::string &address)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_phoneAddress = address;
}

// Reads at most 4096 bytes and returns the text up to the first white space, so a file holding
// "1234" and a newline gives "1234". A file that is empty or cannot be opened gives an empty
// string.
static std::string firstWord(const QString &path)
{
    QFile file(ZovPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    const QList<QByteArray> words = file.read(4096).simplified().split(' ');
    return words.isEmpty() ? std::string() : words.first().toStdString();
}

// Both results are cleared first, so a missing file leaves its string empty instead of keeping an
// old value. The two files are independent of each other.
void BlueToothControl::readBluetoothFiles(std::string *address, std::string *pin)
{
    address->clear();
    pin->clear();
    qDebug("pin ++\r");
    if (ZovFileExists(QStringLiteral("/tmp/bluetoothpin")))
        *pin = firstWord(QStringLiteral("/tmp/bluetoothpin"));   // never logged
    qDebug("pin --\r");
    if (ZovFileExists(QStringLiteral("/tmp/bluetoothaddress"))) {
        *address = firstWord(QStringLiteral("/tmp/bluetoothaddress"));
        qDebug("%s", address->c_str());
    }
}

int BlueToothControl::state() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_state;
}

int BlueToothControl::phoneOsType() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_phoneOsType;
}

// Returned by value: the copy is made under the lock and stays unchanged if another thread stores
// a new address.
std::string BlueToothControl::address() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_address;
}

std::string BlueToothControl::phoneAddress() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_phoneAddress;
}

std::string BlueToothControl::name() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_name;
}
