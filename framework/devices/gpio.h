#pragma once

// sysfs GPIO ("/sys/class/gpio"): one open-write-close or open-read-close per
// call. Each returns 0, or the negative result of open (with a message on
// standard output) when the file cannot be opened.

int gpio_export(unsigned int gpio);
int gpio_unexport(unsigned int gpio);
int gpio_set_dir(unsigned int gpio, const char *dir);      // "in" / "out"
int gpio_set_value(unsigned int gpio, unsigned int value);
int gpio_get_value(unsigned int gpio, unsigned int *value);
int gpio_set_edge(unsigned int gpio, const char *edge);    // "none" "rising" "falling" "both"
// The value file, opened with flags | O_NONBLOCK, for waiting on edges.
int gpio_fd_open(unsigned int gpio, unsigned int flags);
int gpio_fd_close(int fd);
