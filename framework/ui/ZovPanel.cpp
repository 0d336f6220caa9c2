/*
 * Hides each new page explicitly, so showing its parent leaves it hidden.
 */
#include "ZovPanel.h"

ZovPanel::ZovPanel(QWidget *parent)
    : QWidget(parent)
{
    setVisible(false);
}
