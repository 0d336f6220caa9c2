/*
 * Declares the calls that open, set up, show and close a display layer, tied together by the
 * handle the open call returns.
 */
#pragma once

// Car-link display layer of the SoC's display library.
extern "C" {
int vyrapi_open_carlink_fb_timeout(int seconds);
int vyrapi_init_fb_display(int handle, int width, int height, int x, int y, int screenWidth,
                           int screenHeight, int a, int b, int c, int d, int format, int e, int f);
int vyrapi_set_fb_addr(int handle, unsigned int luma, unsigned int chroma, int a, int b);
int vyrapi_show_fb(int handle, int show);
int vyrapi_close_carlink_fb(int handle);
}
