#pragma once

#include <QList>
#include <QtGlobal>

// What each Volkswagen vehicle-function page holds and how it talks to the
// car, as tables: the rows in order, the requests sent when a page is
// built, the fields of every data group that update the rows, the click
// rules that turn a dialog result into a setting write, and the texts of
// the confirmations and the service rows. QtCore only: the CAN-box
// simulator names requests and writes from the same tables.
namespace VWSettings {

// Sub-apps of the CAN plug-in: the main menu and its pages.
enum Page : unsigned {
    PageTyres = 771,
    PageDriverAssistance = 772,
    PageParking = 774,
    PageLight = 775,
    PageMirrors = 776,
    PageOpening = 777,
    PageDisplay = 778,
    PageService = 779,
    PageUnits = 780,
    PageFactory = 781,
    PageMain = 782,
    PageStartStop = 783,
    PageReports = 784,
    PageProfile = 785,
    PageConsumers = 786,
};

// Data types of the box frames the pages take.
enum : quint8 {
    TypeSettings = 0x40,   // settings state, one group a frame
    TypeService = 0x63,    // service data
};

enum class Kind { Link, Switch, Choice, Slider, Text, Heading };

// Row flags.
enum : unsigned {
    Indented = 0x1,      // 10 percent padding: belongs to the row above
    StartsOn = 0x2,      // a switch shown on until the box answers
    FixedTexts = 0x4,    // option texts not translated
    DropIcon = 0x8,      // drop-down icon in column 3 (choice, slider, some switches)
    NoIcon = 0x10,       // link without an icon: empty column 0 and an empty third cell
};

struct Row {
    long id;                      // command byte; -1 for rows that write nothing
    const char *text;             // translated unless the page's texts are fixed
    Kind kind;
    unsigned flags;
    QList<const char *> options;  // choice rows
    int minimum, maximum, step;   // slider rows
    const char *unit;             // slider unit, may be empty
    const char *initial;          // column 2 at first (choice rows), fixed text
    const char *icon;             // column 0 of link rows; empty: a blank icon
    unsigned subPage;             // link rows
};

struct Request {
    quint8 dataType;
    quint8 group;
};

struct PageSpec {
    unsigned appId;
    const char *title;            // only the main menu's is translated
    int widths[4];                // column widths in percent
    QList<Row> rows;
    QList<Request> requests;
};

// How a field of a data group changes its row.
enum class Update {
    Switch,             // column 2 = the bit
    Choice,             // option of that index, when the index is within the list
    ChoiceLessOne,      // as Choice with (value - 1)
    ChoiceClimate,      // as Choice, value 2 meaning index 1 ("ECO")
    ChoiceOfRowZero,    // option of that index of row 0, empty when outside the list
    Slider,             // value and "value unit"
    Number,             // value and the plain number
    SpeedUnit,          // 1: 20 to 150 step 5 "mph", 0: 30 to 240 step 10 "km/h"
    DrivingMode,        // driving mode of page 785 and its "Individual" rows
    OffRoadRows,        // "Off-road individual" rows of page 785 (whole frame)
    ServiceText,        // 8-bit text from byte 1, ending at a zero byte
    Days,               // days text from bytes 1 to 3
    Distance,           // distance text from bytes 1 to 3
};

// One field of one data group: byte `byte`, shifted right by `shift` and
// masked with `mask`, updates the row `row` of `page`.
struct Field {
    quint8 dataType;
    quint8 group;
    unsigned page;
    int byte;
    int shift;
    int mask;
    long row;
    Update update;
};

// What a click on a row writes after its dialog.
enum class Write {
    Index,              // the chosen index
    IndexPlusOne,       // chosen index + 1
    ClimateIndex,       // chosen index, "ECO" (index 1) written as 2
    SliderValue,        // the accepted slider value
    SliderAtMostNine,   // the accepted slider value, at most 9
    One,                // 1 on every click, no dialog
    ConfirmDrivingData, // 1 after "Are you sure <row>?"
    ConfirmFactory,     // 1 after "Are you sure restore <row> settings ?"
};

// A click rule: rows of `page` with ids from `first` to `last` (and of
// `kind` where kind is given) write as `write`; the first rule that matches
// holds. `trimRows` removes every row from the fourth on after a write.
struct ClickRule {
    unsigned page;
    long first;
    long last;
    bool anyKind;
    Kind kind;
    Write write;
    bool trimRows;
};

// Minimum frame lengths (data bytes) of the two data types.
const int kMinSettingsLength = 5;
const int kMinServiceLength = 4;

// Ids of page 785's driving-mode row and the mode that opens each row set.
const long kDrivingModeRow = 0xD0;
const int kIndividualMode = 3;
const int kOffRoadMode = 6;

// Translation context of every text here.
const char *const kContext = "VWFunctionSetting";

// The page of an app id; null for an id without a page (773 and others).
const PageSpec *page(unsigned appId);
const QList<PageSpec> &pages();
// Rows that group 0xA0 appends in the "Individual" mode and group 0xB1 in
// the "Off-road individual" mode.
const QList<Row> &individualRows();
const QList<Row> &offRoadRows();
// Every field, in the order the updates run.
const QList<Field> &fields();
const QList<ClickRule> &clickRules();
// The rule for a row of a page; null when a click writes nothing.
const ClickRule *clickRule(unsigned page, long id, Kind kind);
// The page whose data a frame carries; 0 when no page takes it.
unsigned pageOfGroup(quint8 dataType, quint8 group);
// The row of an id anywhere in the catalogue (page rows first, then the
// rows of page 785's driving modes); null when none has it.
const Row *findRow(unsigned page, long id);

// Texts of the confirmations and the service rows (translated where used).
const char *const kDrivingDataTitle = "Driving data";
const char *const kAreYouSure = "Are you sure ";
const char *const kFactoryTitle = "Factory settings";
const char *const kAreYouSureRestore = "Are you sure restore";
const char *const kSettings = "settings";
const char *const kDays = "days";
const char *const kOverdueBy = "overdue by";

} // namespace VWSettings
