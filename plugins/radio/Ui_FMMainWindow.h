#pragma once

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QWidget>

class QZovSlider;
class StationLabel;

// The radio window's form, drawn for 800x480: the frequency line with the
// step buttons, the frequency slider, six preset buttons in two rows and the
// bottom bar. setupUi() builds it in the window, gives it the form's style
// sheet and connects the window's on_<object>_<signal> slots.
class Ui_FMMainWindow
{
public:
    QWidget *centralWidget = nullptr;
    QWidget *verticalLayoutWidget_2 = nullptr;
    QVBoxLayout *layoutMain = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QVBoxLayout *layoutCenter = nullptr;
    QHBoxLayout *layoutTop = nullptr;
    QPushButton *btnPreStep = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *txtST = nullptr;
    QLabel *txtLOC = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QLabel *labAF = nullptr;
    QLabel *labTA = nullptr;
    QVBoxLayout *verticalLayout_5 = nullptr;
    QLabel *txtPTYName = nullptr;
    QLabel *txtRDSName = nullptr;
    QLabel *txtFrequency = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QLabel *labLitiFlag = nullptr;
    QLabel *labTPFlag = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *txtFMMode = nullptr;
    QLabel *txtHz = nullptr;
    QPushButton *btnNextStep = nullptr;
    QZovSlider *sliderFrequency = nullptr;
    QGridLayout *gridLayoutFreqs = nullptr;
    StationLabel *btnStation1 = nullptr;
    StationLabel *btnStation2 = nullptr;
    StationLabel *btnStation3 = nullptr;
    StationLabel *btnStation4 = nullptr;
    StationLabel *btnStation5 = nullptr;
    StationLabel *btnStation6 = nullptr;
    QWidget *bottomPanel = nullptr;
    QWidget *horizontalLayoutWidget_2 = nullptr;
    QHBoxLayout *layoutBottomBar = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnBnd = nullptr;
    QPushButton *btnPreStation = nullptr;
    QPushButton *btnNextStation = nullptr;
    QPushButton *btnLoc = nullptr;
    QPushButton *btnLiti = nullptr;
    QPushButton *btnEq = nullptr;

    void setupUi(QMainWindow *window);

    // The form's own style sheet and the one of a "Car-T909" product.
    static const char *formStyleSheet();
    static const char *carT909StyleSheet();
};
