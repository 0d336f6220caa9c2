#pragma once

// The SoC vendor's HiCar adapter. Callbacks are registered first, then
// vyr_hicar_init starts the adapter, which from then on calls them, possibly
// from threads of its own.

#ifdef __cplusplus
extern "C" {
#endif

// Data and Bluetooth-data callbacks: (type, data, length, context);
// audio callback: (action, pointer to the stream type, focus type, context).
typedef int (*VyrHicarCallback)(int, void *, int, void *);

int VyrHicarRegisterAppRcvHicarDataCallback(VyrHicarCallback callback, void *context);
int VyrHicarRegisterAudioCallback(VyrHicarCallback callback, void *context);
int VyrHicarRegisterAppRcvBtDataCallback(VyrHicarCallback callback, void *context);

int vyr_hicar_init(int mode);
int vyr_hicar_link_state_change(int linkType, int request);
int vyr_hicar_advertisement(int on);
int vyr_hicar_key_value_change(int linkType, int keyState, int key);
// A 128-byte record: action, point count, 10 ids, 10 x, 10 y (32-bit words).
int vyr_hicar_touch_state_change(void *record, int length);
// A NUL-terminated AT command of the Bluetooth stack.
int VyrHicarRcvBtStackAtCmd(const char *command);

#ifdef __cplusplus
}
#endif
