#pragma once

// The numbers of the phone links as the session bus carries them: link types,
// link commands (requestLinkStatus) and link statuses (onLinkStatusChange).
// They stay plain ints, the type the D-Bus interfaces declare.

namespace LinkType {
enum : int {
    CarPlay             = 0,
    CarLife             = 1,
    Mirror              = 2,      // Android screen mirroring
    AndroidAuto         = 5,
    ECLink              = 6,
    CarPlayWireless     = 7,
    HiCar               = 9,
    AndroidAutoWireless = 11,
    HiCar2              = 16,     // HiCar, second number
    AirPlay             = 240,    // iPhone screen mirroring
    AirPlay2            = 241,    // AirPlay, second number
    Mirror2             = 243,    // mirroring, second number
    CarLife2            = 244,    // CarLife, second number
    None                = 255,    // no link connected

    // Request types of the CarLife daemon ("com.vyrnetic.carlife"); 1 is
    // CarLife as above, the phone on the port decides its kind.
    CarLifeAndroid      = 3,
    CarLifeIPhone       = 4,
    CarLifeWireless     = 8,
};
} // namespace LinkType

namespace LinkCommand {
enum : int {
    Start       = 3,      // start, or bring to the foreground
    Background  = 6,
    Exit        = 7,
    End         = 8,      // end the session (the CarLife service's switch-off)
    StopSound   = 14,
    ResumeSound = 15,
    SwitchOff   = 24,     // the unit is switched off: end the session
};
} // namespace LinkCommand

namespace LinkStatus {
enum : int {
    NoPhone      = 2,     // a first start was refused: no phone online
    Starting     = 3,
    Connected    = 4,
    Ended        = 5,
    Background   = 6,
    Exited       = 7,
    Removed      = 8,     // ended: the phone was removed
    PhonePresent = 9,
    PulledOut    = 10,    // ended: the phone was pulled out
    SoundStopped = 14,
    SoundResumed = 15,
    NoData       = 16,
    DataAgain    = 17,
    NoVideo      = 30,    // no video arrived in time
    AudioOn      = 33,    // the link's sound plays (HiCar: focus for stream type 1)
    AudioOff     = 34,
    VoiceOn      = 35,    // the link's voice (navigation) speaks
    VoiceOff     = 36,
    Refused      = 255,   // a first start was refused: wrong type or CarPlay running
};

// Statuses after which no link of the type is connected any more.
constexpr bool isEnded(int status)
{
    return status == Ended || status == Removed || status == PulledOut;
}
} // namespace LinkStatus
