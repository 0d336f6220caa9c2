#pragma once

// The SoC display library's screen, TV-out and camera calls.

#ifdef __cplusplus
extern "C" {
#endif

// Screen information: five ints, filled by vyrapi_get_screen_info.
struct vyr_screen_info {
    int screen_type;      // 0 to 3 can drive TV-out
    int disp_width;
    int disp_height;
    int src_width;
    int src_height;
};

// 0 on success.
int vyrapi_get_screen_info(struct vyr_screen_info *info);
// Routes the GUI layer to TV-out (1) or back to the panel (0); 0 on success.
int vyrapi_gui_tvout(int enable);
// Switches the TV-out encoder on (1) or off (0); 0 on success.
int vyrapi_tvout_enable(int enable);
// Selects the display mode of the GUI layer (1 for a full-screen video app);
// 0 on success.
int vyrapi_set_display_mode(int mode);

// Reversing camera: the display goes to the camera driver's layers and back.
int vyrapi_enter_carback(void);
int vyrapi_exit_carback(void);

// Camera picture: a handle for the picture calls, then the current values
// (0..255) and new ones (0 on success).
int vyrapi_open_dvr(void);
int VYRAPI_DVR_GET_BRIGHTNESS(int handle);
int VYRAPI_DVR_GET_CONTRAST(int handle);
int VYRAPI_DVR_GET_SATURATION(int handle);
int VYRAPI_DVR_SET_BRIGHTNESS(int handle, int value);
int VYRAPI_DVR_SET_CONTRAST(int handle, int value);
int VYRAPI_DVR_SET_SATURATION(int handle, int value);

// Display layers 0..4: picture values (0..255) of a layer, -1 for an
// unknown layer; the set calls answer 0 on success.
int vyrapi_get_layer_brightness(int layer);
int vyrapi_get_layer_contrast(int layer);
int vyrapi_get_layer_saturation(int layer);
int vyrapi_set_layer_brightness(int layer, int value);
int vyrapi_set_layer_contrast(int layer, int value);
int vyrapi_set_layer_saturation(int layer, int value);

#ifdef __cplusplus
}
#endif
