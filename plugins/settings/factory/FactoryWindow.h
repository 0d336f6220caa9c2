#pragma once

// The factory menu: its function page opens without a code, its advanced
// page after one.
class FactoryWindow
{
public:
    // Creates the menu on first use and shows it.
    static void showFactoryWindow();
};
