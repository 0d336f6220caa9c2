/*
 * Describes a record of text pointers, flags and numbers, and the accessor through which its users
 * share one copy. Order, width and padding of the fields are part of the interface, so a new field
 * fits only inside a reserved block that shrinks by the same number of bytes.
 */
#pragma once

#include <pthread.h>
#include <stdint.h>

// Accessory-information record shared through the common library
// (libvyrcommon). The offsets in the comments are those of the unit's 32-bit
// build; writers hold `lock` while they change the fields.
struct VyrAccessoryInfo {
    // The record stores pointers only, so a text must live as long as the record points to it. All
    // start null.
    const char *name;                 //   0
    const char *modelId;              //   4
    const char *manufacturer;         //   8
    const char *serialNumber;         //  12
    const char *swVersion;            //  16
    const char *hwVersion;            //  20
    const char *vehicleName;          //  24
    const char *vehicleManufacturer;  //  28
    const char *oemIconLabel;         //  32
    const char *oemIconPath;          //  36
    const char *osInfo;               //  40
    const char *iosVersionMin;        //  44
    const char *limitedUiElements;    //  48
    const char *guuid;                //  52
    const char *deviceId;             //  56
    // Fifteen 4-byte pointers end at 60; these 32 bytes bring the flags to 92.
    uint8_t reserved0[92 - 60];
    uint8_t oemIconVisible;           //  92
    uint8_t limitedUi;                //  93
    uint8_t rightHandDriver;          //  94
    uint8_t nightMode;                //  95
    uint8_t haveKnob;                 //  96
    uint8_t haveTelButton;            //  97
    uint8_t haveMediaButton;          //  98
    uint8_t haveProxSensor;           //  99
    uint8_t haveEnhancedReqCarUi;     // 100
    uint8_t haveEtcSupported;         // 101
    uint8_t hifiTouch;                // 102
    uint8_t lofiTouch;                // 103
    uint16_t usbCountryCode;          // 104
    uint16_t vendorId1;               // 106
    uint16_t productId1;              // 108
    uint16_t vendorId2;               // 110
    uint16_t productId2;              // 112
    uint16_t vendorId3;               // 114
    uint16_t productId3;              // 116
    // Six bytes, 118 to 123, so that the 32-bit fields start on a multiple of four.
    uint8_t reserved1[124 - 118];
    int32_t screenWidth;              // 124
    int32_t screenHeight;             // 128
    int32_t fps;                      // 132
    int32_t screenWidthMm;            // 136
    int32_t screenHeightMm;           // 140
    int32_t i2cNum;                   // 144
    int32_t i2cAddr;                  // 148
    int32_t usb_idx;                  // 152
    int32_t swAec;                    // 156
    int32_t aecDelay;                 // 160
    int32_t always1;                  // 164
    int32_t bridge_mode;              // 168
    uint8_t reserved2[188 - 172];
    int32_t tvoutMode;                // 188
    // Kept last, because the size of a mutex depends on the C library and would shift whatever
    // followed.
    pthread_mutex_t lock;             // 192
};

// The same pointer on each call; callers must not free it.
extern "C" VyrAccessoryInfo *get_global_vyr_info(void);
