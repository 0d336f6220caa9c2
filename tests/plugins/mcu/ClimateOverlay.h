/*
 * Turns the live climate dialog into plain values that can be compared before and after an action:
 * it finds the dialog by object name, then derives the fields from its children's hidden flags,
 * style sheets and label texts.
 */
#pragma once

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

// The CAN plugin's climate overlay as a test reads it on the screen.
struct ClimateOverlay {
    bool exists = false;
    bool on = false;           // the controls row shown
    bool acOn = false;         // the A/C text lit
    bool acHidden = false;
    QString circulation, mode, modeRight, fan;   // picture names, "hidden" or "-"
    QString left, right;       // the temperature texts
    bool shown = false;

    static ClimateOverlay read()
    {
        ClimateOverlay overlay;
        QWidget *dialog = nullptr;
        // Searches hidden widgets too, so a dialog that exists but is not on screen is still read;
        // with none, the defaults go back and exists stays false.
        for (QWidget *widget : QApplication::allWidgets()) {
            if (widget->objectName() == QLatin1String("AirConditionDlg"))
                dialog = widget;
        }
        if (!dialog)
            return overlay;
        auto child = [dialog](const char *name) { return dialog->findChild<QWidget *>(QLatin1String(name)); };
        auto image = [&child](const char *name) {
            QWidget *widget = child(name);
            if (widget->isHidden())
                return QStringLiteral("hidden");
            // Captures up to the first dot or closing bracket: "url(:/canimages/fan_3.png)" gives
            // "fan_3".
            const QRegularExpressionMatch match
                    = QRegularExpression(QStringLiteral("canimages/([^.)]+)")).match(widget->styleSheet());
            return match.hasMatch() ? match.captured(1) : QStringLiteral("-");
        };
        auto text = [dialog](const char *name) { return dialog->findChild<QLabel *>(QLatin1String(name))->text(); };
        QWidget *ac = child("txtACMode");
        overlay.exists = true;
        // isHidden() reports the row's own flag, so on can be true while the dialog itself is not
        // visible; shown covers that separately.
        overlay.on = !child("horizontalLayoutWidget")->isHidden();
        overlay.acOn = ac->styleSheet().contains(QLatin1String("#fff"));
        overlay.acHidden = ac->isHidden();
        overlay.circulation = image("imgCircMode");
        overlay.mode = image("imgMode");
        overlay.modeRight = image("imgModeRight");
        overlay.fan = image("imgAirVolume");
        overlay.left = text("txtLeftTemp");
        overlay.right = text("txtRightTemp");
        overlay.shown = dialog->isVisible();
        return overlay;
    }
};
