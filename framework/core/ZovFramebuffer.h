#pragma once

// Visible size of the framebuffer device open on fd, asked with
// FBIOGET_VSCREENINFO. The query can be replaced (nullptr brings the ioctl
// back): a plain file standing in for "/dev/fb0" cannot answer the ioctl.
using FramebufferSizeQuery = bool (*)(int fd, int *width, int *height);
void SetFramebufferSizeQuery(FramebufferSizeQuery query);
