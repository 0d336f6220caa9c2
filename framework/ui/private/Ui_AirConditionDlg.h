/*
 * Builds the widget tree of the air-conditioning dialog in one setupUi call and leaves the
 * pointers public for the dialog to update. Two containers with fixed geometry hold the two
 * panels, each with its own horizontal layout, and small private helpers create the repeated
 * spacers, image slots and labels. Images are chosen by object name through the style sheet on the
 * dialog, so renaming a widget also loses its picture. The slots are connected last, when the
 * named children exist.
 */
#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// Form of the air-conditioning overlay: the climate panel and, on top of it,
// the "off" panel. Image slots are plain widgets painted by their style sheets.
class Ui_AirConditionDlg
{
public:
    // The pointers are null until setupUi has run. Afterwards the widgets belong to the dialog
    // through Qt's parent chain and are deleted with it, so holders of this form must not delete
    // them.
    QWidget *horizontalLayoutWidget = nullptr;
    QHBoxLayout *layoutAirOn = nullptr;
    QLabel *txtLeftTemp = nullptr;
    QWidget *imgCircMode = nullptr;
    QWidget *imgMode = nullptr;
    QWidget *imgAirVolume = nullptr;
    QWidget *imgModeRight = nullptr;
    // A gap made from a widget rather than a spacer item, so it can be hidden like the image
    // beside it and then takes no room in the layout.
    QWidget *modeRightSpace = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *txtACMode = nullptr;
    QLabel *txtPTCMode = nullptr;
    QLabel *txtRightTemp = nullptr;
    QWidget *horizontalLayoutWidget_2 = nullptr;
    QHBoxLayout *layoutAirOff = nullptr;
    QWidget *imgAirOff = nullptr;
    QLabel *label = nullptr;

    void setupUi(QDialog *AirConditionDlg)
    {
        if (AirConditionDlg->objectName().isEmpty())
            AirConditionDlg->setObjectName(QStringLiteral("AirConditionDlg"));
        AirConditionDlg->resize(800, 200);
        AirConditionDlg->setWindowTitle(QString());
        // The first selector is a type selector and matches the class name of the dialog object,
        // not its object name. The two mode labels are dim because an id rule outranks the general
        // QLabel rule, which makes the other labels white. imgModeRight has no rule here and so
        // gets no image from this sheet.
        AirConditionDlg->setStyleSheet(QString::fromUtf8(
                "AirConditionDlg{background:rgba(0, 0, 0, 180);border-radius:0px;border:none;border-top:2px solid qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(0, 0, 0, 255), stop:0.5 rgba(200, 200, 200, 255), stop:1 rgba(0, 0, 0, 255));}\n"
                "QLabel{font-size:32px;color:#fff;font-weight:500;}\n"
                "#txtACMode, #txtPTCMode{color:rgba(200, 200, 200, 50);}\n"
                "#imgAirVolume{background-image:url(:/canimages/fengliang3.png)}\n"
                "#imgMode{background-image:url(:/canimages/qian.png)}\n"
                "#imgCircMode{background-image:url(:/canimages/wai.png)}\n"
                "#imgAirOff{background-image:url(:/canimages/guanbi.png)}"));

        horizontalLayoutWidget = new QWidget(AirConditionDlg);
        horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
        // The container spans y 0 to 120, and the second one starts at y 120 and ends at 200.
        // Neither is in a layout of the dialog, so they do not follow a later resize.
        horizontalLayoutWidget->setGeometry(QRect(0, 0, 801, 121));
        layoutAirOn = new QHBoxLayout(horizontalLayoutWidget);
        layoutAirOn->setSpacing(0);
        layoutAirOn->setObjectName(QStringLiteral("layoutAirOn"));
        layoutAirOn->setContentsMargins(0, 5, 0, 5);

        // Spacing is 0, so the gaps come from these expanding spacers, which share the spare
        // width. The minimum widths set in this row add up to 96 + 60 + 174 + 60 + 10 + 80 = 480
        // of 801 pixels; temperatures and gaps use the rest.
        layoutAirOn->addItem(expanding(10));
        // A sample value that gives the label a text until the dialog sets one. fromUtf8 relies on
        // the compiler storing the degree sign as UTF-8.
        txtLeftTemp = label_(horizontalLayoutWidget, "txtLeftTemp", QString::fromUtf8("18.5\u2103"));
        layoutAirOn->addWidget(txtLeftTemp);
        layoutAirOn->addItem(expanding(10));
        imgCircMode = plain(horizontalLayoutWidget, "imgCircMode", 96);
        layoutAirOn->addWidget(imgCircMode);
        layoutAirOn->addItem(expanding(10));
        imgMode = plain(horizontalLayoutWidget, "imgMode", 60);
        layoutAirOn->addWidget(imgMode);
        layoutAirOn->addItem(expanding(10));
        imgAirVolume = plain(horizontalLayoutWidget, "imgAirVolume", 174);
        layoutAirOn->addWidget(imgAirVolume);
        layoutAirOn->addItem(expanding(10));
        imgModeRight = plain(horizontalLayoutWidget, "imgModeRight", 60);
        layoutAirOn->addWidget(imgModeRight);
        modeRightSpace = plain(horizontalLayoutWidget, "modeRightSpace", 10);
        modeRightSpace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        layoutAirOn->addWidget(modeRightSpace);

        verticalLayout = new QVBoxLayout();
        verticalLayout->setSpacing(5);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        int left = 0, right = 0;
        // Reads the left and right margins and writes them back, so that only top and bottom
        // change to 10.
        verticalLayout->getContentsMargins(&left, nullptr, &right, nullptr);
        verticalLayout->setContentsMargins(left, 10, right, 10);
        txtACMode = label_(horizontalLayoutWidget, "txtACMode", QStringLiteral("A/C"));
        txtACMode->setMinimumSize(QSize(80, 0));
        verticalLayout->addWidget(txtACMode);
        txtPTCMode = label_(horizontalLayoutWidget, "txtPTCMode", QStringLiteral("PTC"));
        txtPTCMode->setMinimumSize(QSize(80, 0));
        verticalLayout->addWidget(txtPTCMode);
        layoutAirOn->addLayout(verticalLayout);

        layoutAirOn->addItem(expanding(10));
        txtRightTemp = label_(horizontalLayoutWidget, "txtRightTemp", QString::fromUtf8("18.5\u2103"));
        layoutAirOn->addWidget(txtRightTemp);
        layoutAirOn->addItem(expanding(10));

        horizontalLayoutWidget_2 = new QWidget(AirConditionDlg);
        horizontalLayoutWidget_2->setObjectName(QStringLiteral("horizontalLayoutWidget_2"));
        horizontalLayoutWidget_2->setGeometry(QRect(0, 120, 801, 81));
        layoutAirOff = new QHBoxLayout(horizontalLayoutWidget_2);
        layoutAirOff->setObjectName(QStringLiteral("layoutAirOff"));
        layoutAirOff->setContentsMargins(0, 0, 0, 0);
        // Equal expanding spacers at both ends keep the icon and its label together in the middle
        // of the row.
        layoutAirOff->addItem(expanding(40));
        imgAirOff = plain(horizontalLayoutWidget_2, "imgAirOff", 70);
        layoutAirOff->addWidget(imgAirOff);
        label = label_(horizontalLayoutWidget_2, "label", QStringLiteral("0FF"));
        // Overrides the centring done by label_, so the text starts right beside the icon.
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        layoutAirOff->addWidget(label);
        layoutAirOff->addItem(expanding(40));

        // Matches slots by the children's object names, so it must follow their creation and
        // naming.
        QMetaObject::connectSlotsByName(AirConditionDlg);
    }

private:
    static QSpacerItem *expanding(int width)
    {
        // The layout that receives the item takes ownership of it. The width is only the preferred
        // size, as the Expanding policy lets it grow and shrink.
        return new QSpacerItem(width, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    }

    static QWidget *plain(QWidget *parent, const char *name, int minimumWidth)
    {
        auto *w = new QWidget(parent);
        w->setObjectName(QLatin1String(name));
        w->setMinimumSize(QSize(minimumWidth, 0));
        return w;
    }

    // The trailing underscore is needed: a class cannot have a function and a data member both
    // called label.
    static QLabel *label_(QWidget *parent, const char *name, const QString &text)
    {
        auto *l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignCenter);
        l->setText(text);
        return l;
    }
};
