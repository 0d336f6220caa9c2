#pragma once

// The SoC display library's screen and TV-out calls.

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

#ifdef __cplusplus
}
#endif
