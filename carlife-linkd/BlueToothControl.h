#pragma once

#include <mutex>
#include <string>

// Relays Bluetooth pairing between the head unit's Bluetooth service (which
// leaves its address and PIN in "/tmp") and the phone over the CarLife link.
// PINs and the phone's pairing secrets never reach the log.
class BlueToothControl
{
public:
    struct MDBTRequest {      // the phone's automatic-pairing request
        int osType = 0;
        std::string address;
    };
    struct IdentifyResult {   // the phone's identification result
        int status = 0;
        std::string address;
    };

    static BlueToothControl *instance();

    void configMDBT(const std::string &address, const std::string &pin, bool autoPair);
    void BTBeginIdentify();
    void sendPairStatus(int first, int second);
    void sendHfpIndication(int state, const std::string &number);

    void setState(int state);
    void setName(const std::string &name);
    void setCurMDBTInfo(const MDBTRequest &request);
    void setIdentifyResult(const IdentifyResult &result);
    void setPhoneAddress(const std::string &address);

    static void readBluetoothFiles(std::string *address, std::string *pin);

    // For tests and the command channel.
    int state() const;
    int phoneOsType() const;
    std::string address() const;
    std::string phoneAddress() const;
    std::string name() const;

private:
    BlueToothControl() = default;

    mutable std::mutex m_lock;   // calls come from several threads
    std::string m_spare0;
    int m_state = 0;
    int m_phoneOsType = 0;
    std::string m_address;
    std::string m_spare1;
    std::string m_pin;
    std::string m_phoneAddress;
    std::string m_name;
    std::string m_spare2;

    BlueToothControl(const BlueToothControl &) = delete;
    BlueToothControl &operator=(const BlueToothControl &) = delete;
};
