/*
 * Holds the fixed tables that drive the settings pages: which rows a page shows and which data it
 * requests, which bits of an answer belong to which row, and what a click on a row writes back. A
 * row id ties the tables together, so a row, its field and its click rule must use the same
 * number. Data travels from a page's requests to the fields of the answering group, and from a
 * clicked row through clickRule() to the kind of write. The lists are built on first use and stay
 * constant afterwards. Searches run from the front and the first match wins, so order matters in
 * the rules and in the fields of a group.
 */
#include "VWSettingCatalogue.h"

#include <QCoreApplication>

// Row texts are translation keys: spelt as the car's menus have always had
// them, misspellings included.
#define N(text) QT_TRANSLATE_NOOP("VWFunctionSetting", text)

namespace VWSettings {

namespace {

// The common base of the row builders. The values are positional, so a member added to or moved
// within Row must be matched here; the builders then overwrite just what their kind needs.
Row make(long id, const char *text, Kind kind, unsigned flags)
{
    return Row{ id, text, kind, flags, {}, 0, 0, 0, "", "", nullptr, 0 };
}

Row sw(long id, const char *text, unsigned flags = 0)
{
    return make(id, text, Kind::Switch, flags);
}

// The position of a text in options is the index that answers select and clicks write, so
// reordering the options changes what a setting means. Every choice row gets DropIcon on top of
// the caller's flags.
Row choice(long id, const char *text, const QList<const char *> &options, unsigned flags = 0,
           const char *initial = "")
{
    Row row = make(id, text, Kind::Choice, flags | DropIcon);
    row.options = options;
    row.initial = initial;
    return row;
}

// The step must be non-zero, because a non-zero step is what marks a row as a slider once it is in
// the model. An empty unit shows the bare number.
Row slider(long id, const char *text, int minimum, int maximum, int step, const char *unit,
           unsigned flags = 0)
{
    Row row = make(id, text, Kind::Slider, flags | DropIcon);
    row.minimum = minimum;
    row.maximum = maximum;
    row.step = step;
    row.unit = unit;
    return row;
}

// Used both for rows that display a received value, such as the inspection days, and for rows that
// act as buttons, such as the resets; a click rule makes the difference.
Row textRow(long id, const char *text, unsigned flags = 0)
{
    return make(id, text, Kind::Text, flags);
}

// Has no data and no click rule. The id -1 is shared with the links, so such a row can't be told
// apart by id, and as all click rules start at 0 or above it never matches one.
Row heading(const char *text)
{
    return make(-1, text, Kind::Heading, 0);
}

// Opens another page instead of changing a setting, so it carries the app id of that page and
// needs no id of its own.
Row link(const char *text, const char *icon, unsigned subPage, unsigned flags = 0)
{
    Row row = make(-1, text, Kind::Link, flags);
    row.icon = icon;
    row.subPage = subPage;
    return row;
}

// Shares of the four columns, adding up to 100 as do the widths given separately for the main menu
// and the status pages.
const int kSettingWidths[4] = { 5, 60, 25, 10 };

// The widths are copied one by one because an array member can't be initialised from another
// array. The titles passed in are not wrapped in N() since the main menu's links already mark the
// same texts for translation.
PageSpec settingPage(unsigned appId, const char *title, const QList<Row> &rows, const QList<Request> &requests)
{
    PageSpec spec{ appId, title, { kSettingWidths[0], kSettingWidths[1], kSettingWidths[2], kSettingWidths[3] },
                   rows, requests };
    return spec;
}

// Makes one request per group, in the order given. Each group named here needs at least one entry
// in buildFields(), or pageOfGroup() would find no page for the answer.
QList<Request> settingGroups(std::initializer_list<quint8> groups)
{
    QList<Request> requests;
    for (quint8 group : groups)
        requests << Request{ TypeSettings, group };
    return requests;
}

// Row order here is display order only; answers find their rows by id, so rows can be moved within
// a page unless a comment says otherwise.
QList<PageSpec> buildPages()
{
    QList<PageSpec> list;

    // Built apart from the list because choice() takes no icon. It must stay the first row of the
    // main menu, since its field is applied as ChoiceOfRowZero.
    Row esc = choice(0x10, N("Esc system"), { N("OFF"), N("Activated"), N("ESC sport") });
    esc.icon = ":/dazhong/set/ESC.png";
    list << PageSpec{ PageMain, N("Car Setting"), { 15, 55, 20, 10 },
                      { esc,
                        link(N("Tyres"), ":/dazhong/set/luntai.png", PageTyres),
                        link(N("Driver assistance"), ":/dazhong/set/fuzhuxitong-.png", PageDriverAssistance),
                        link(N("Parking and manoeuvring"), ":/dazhong/set/zhuche.png", PageParking),
                        link(N("Light"), ":/dazhong/set/chedeng.png", PageLight),
                        link(N("Mirrors and wipers"), ":/dazhong/set/guashuiqi.png", PageMirrors),
                        link(N("Opening and closing"), ":/dazhong/set/kaiguan.png", PageOpening),
                        link(N("Multifunction display"), ":/dazhong/set/duogongneng-.png", PageDisplay),
                        link(N("Service"), ":/dazhong/set/baoyang.png", PageService),
                        link(N("Units"), ":/dazhong/set/danwei.png", PageUnits),
                        link(N("Seat driver profile"), "", PageProfile),
                        link(N("Vehice status Start-stop"), nullptr, PageStartStop, NoIcon),
                        link(N("Vehice status reports"), nullptr, PageReports, NoIcon),
                        link(N("Convenience consumer"), nullptr, PageConsumers, NoIcon),
                        link(N("Factory settings"), ":/dazhong/set/chuchangshezhi.png", PageFactory) },
                      settingGroups({ 0x10 }) };

    // The speed slider starts without a unit because the car reports it: group 0x20 carries a unit
    // bit as well as the value. The range 30 to 240 in steps of 10 gives 22 positions.
    list << settingPage(PageTyres, "Tyres",
                        { sw(0x20, N("Speed warning"), StartsOn),
                          slider(0x21, N("Speed"), 30, 240, 10, "", Indented),
                          textRow(0x22, N("TPMS SET")),
                          choice(0x23, N("Direct tyres pressure monitoring"),
                                 { N("Comfortable"), N("Standard"), N("Full load") }, 0, "Comfortable") },
                        settingGroups({ 0x20 }));

    // Group 0x30 fills rows 0x30, 0x31 and 0x36, and group 0x31 the other settings, so the page is
    // complete only after both answers.
    list << settingPage(PageDriverAssistance, "Driver assistance",
                        { sw(0x30, N("Lane assist")),
                          sw(0x36, N("Lane keeping assist system"), Indented),
                          sw(0x31, N("Driver alert system")),
                          sw(0x33, N("Front assist")),
                          sw(0x34, N("Advance warning"), Indented),
                          sw(0x35, N("Display distance warning"), Indented),
                          heading(N("Adaptive cruise control")),
                          sw(0x32, N("Last distance selected"), Indented),
                          choice(0x37, N("Drive program"), { N("Normal"), N("Sport"), N("Eco") }, Indented),
                          choice(0x38, N("Distance"), { N("Very close"), N("Close"), N("Medium"), N("Far"), N("Very far") },
                                 Indented),
                          sw(0x39, N("Hill Descent Control")) },
                        settingGroups({ 0x30, 0x31 }));

    list << settingPage(PageParking, "Parking and manoeuvring",
                        { sw(0x45, N("Activated")),
                          sw(0x40, N("Activa automatically")),
                          sw(0x3A, N("Parking brake function")),
                          slider(0x41, N("Front volume"), 1, 9, 1, ""),
                          slider(0x42, N("Front tone setting"), 1, 9, 1, ""),
                          slider(0x43, N("Rear volume"), 1, 9, 1, ""),
                          slider(0x44, N("Rear tone setting"), 1, 9, 1, ""),
                          sw(0xAB, N("Radar sound")) },
                        settingGroups({ 0x40 }));

    list << settingPage(PageLight, "Light",
                        { choice(0x50, N("Switch-on time"), { N("Early"), N("Medium"), N("Late") }),
                          sw(0x51, N("Automatic headlight control in rain")),
                          sw(0x52, N("Lane change flash")),
                          slider(0x53, N("Instrument/switch lighting"), 0, 100, 10, "%"),
                          slider(0x54, N("Coming home function"), 0, 30, 5, "S"),
                          slider(0x55, N("Leaving home function"), 0, 30, 5, "S"),
                          choice(0x56, N("Travel mode"), { N("Right traffic"), N("Left traffic") }),
                          slider(0x57, N("Door ambient light"), 0, 100, 10, "%"),
                          slider(0x58, N("Foowell light"), 0, 100, 10, "%"),
                          sw(0x59, N("Motorway light")),
                          sw(0x5A, N("Dynamic light assist")),
                          slider(0x5B, N("Head light"), 0, 100, 10, "%"),
                          slider(0x5C, N("Front light"), 0, 100, 10, "%"),
                          slider(0x5D, N("All light"), 0, 100, 10, "%"),
                          choice(0x5E, N("Interior environment lighting color"),
                                 { N("OFF"), N("White"), N("Orange"), N("Blue") }),
                          slider(0x5F, N("Headlight illumination distance"), 0, 6, 1, ""),
                          sw(0xC8, N("Daytime running lights"), StartsOn) },
                        settingGroups({ 0x50, 0x51, 0x52 }));

    list << settingPage(PageMirrors, "Mirrors and wipers",
                        { sw(0x60, N("Synchronous adjustment")),
                          sw(0x61, N("Lower while reversing")),
                          sw(0x62, N("Automatic wiping in rain")),
                          sw(0x63, N("Rear window wiping in reverse gear")),
                          sw(0x64, N("Fold away after parking")) },
                        settingGroups({ 0x60 }));

    // The ids of the window and sunroof switches lie outside the 0x70 range although group 0x70
    // reports them: a row id and a group number are separate things that often happen to look
    // alike.
    list << settingPage(PageOpening, "Opening and closing",
                        { choice(0x70, N("Convenience opening"), { N("OFF"), N("Driver window"), N("All window") }),
                          choice(0x71, N("Door unlocking"), { N("Vehicle side"), N("Single door"), N("All doors") }),
                          sw(0x72, N("Automatic locking")),
                          sw(0x74, N("Inductive rear tailgate")),
                          sw(0xC9, N("Acoustic confirmation")),
                          sw(0x66, N("Front window")),
                          sw(0x67, N("Rear window")),
                          sw(0x68, N("Sliding sunroof")) },
                        settingGroups({ 0x70 }));

    list << settingPage(PageDisplay, "Multifunction display",
                        { sw(0x80, N("Current consumption")),
                          sw(0x81, N("Average consumption")),
                          sw(0x82, N("Convenience consumption")),
                          sw(0x83, N("Eco tips")),
                          sw(0x84, N("Travelling time")),
                          sw(0x85, N("Distance travelled")),
                          sw(0x86, N("Average speed")),
                          sw(0x87, N("Digital speed display")),
                          sw(0x88, N("Speed warning")),
                          sw(0x89, N("Oil temperature")) },
                        settingGroups({ 0x80 }));

    // Requested with TypeService, hence not through settingGroups(). Group numbers 0x10 and 0x20
    // also exist under TypeSettings with other contents, so a group is identified only together
    // with its type.
    QList<Request> service;
    for (quint8 group : { 0x00, 0x10, 0x11, 0x20, 0x21, 0x22 })
        service << Request{ TypeService, group };
    // Rows 0x8A, 0x8B and 0x8D have no field and act as buttons; their click rules ask for
    // confirmation before writing.
    list << settingPage(PageService, "Service",
                        { textRow(0x00, N("Vehicle NO.")),
                          textRow(0x10, N("Inspection days")),
                          textRow(0x11, N("Inspection distance")),
                          textRow(0x20, N("Oil change service days")),
                          textRow(0x21, N("Oil change service distance")),
                          sw(0x8C, N("Wiper in maintenance position")),
                          textRow(0x8A, N("Reset \"Since start\" driving data")),
                          textRow(0x8B, N("Reset \"Long-term\" drving data")),
                          textRow(0x8D, N("Reset maintenance cycle")) },
                        service);

    // FixedTexts goes with options that are left out of N(), as unit symbols are the same in every
    // language. The temperature signs are spelt as UTF-8 bytes so that they don't depend on the
    // encoding of the source file.
    list << settingPage(PageUnits, "Units",
                        { choice(0x90, N("Distance"), { "km", "mi" }, FixedTexts),
                          choice(0x91, N("Speed"), { "km/h", "mph" }, FixedTexts),
                          choice(0x92, N("Temperature"), { "\xE2\x84\x83", "\xE2\x84\x89" }, FixedTexts),
                          choice(0x93, N("Volume"), { "L", "gal(UK)", "gal(US)" }, FixedTexts),
                          choice(0x94, N("Consumption"), { "mpg(UK)", "L/100km", "mpg(US)", "km/L" }, FixedTexts),
                          choice(0x95, N("Pressure"), { "bar", "psi", "kPa" }, FixedTexts) },
                        settingGroups({ 0x90 }));

    // Buttons only: there is nothing to read back, so the request list is empty and no field
    // refers to these rows. One click rule covers the whole range 0xC1 to 0xC7.
    list << settingPage(PageFactory, "Factory settings",
                        { textRow(0xC1, N("Driver assistance")),
                          textRow(0xC2, N("Parking and manoeuvring")),
                          textRow(0xC3, N("Light")),
                          textRow(0xC4, N("Mirrors and wipers")),
                          textRow(0xC5, N("Opening and closing")),
                          textRow(0xC6, N("Multifunction display")),
                          textRow(0xC7, N("All settings")) },
                        {});

    // Driving mode stays last because the rows that depend on the mode are added after it and
    // removed from there on. Those rows come from individualRows() and offRoadRows(), not from
    // this page.
    list << settingPage(PageProfile, "Seat driver profile",
                        { sw(0xCA, N("Remote key activated")),
                          sw(0xCB, N("Remote key memory matching")),
                          choice(kDrivingModeRow, N("Driving mode"),
                                 { N("Normal"), N("Sport"), N("ECO"), N("Individual"), N("Snow"), N("Off-road"),
                                   N("Off-road individual") },
                                 0, "Normal") },
                        settingGroups({ 0xA0, 0xB0, 0xB1 }));

    // Status pages: filled from their own frames.
    const struct {
        unsigned appId;
        const char *title;
    } statusPages[] = { { PageStartStop, "Vehice Start-stop" },
                        { PageReports, "Vehice reports" },
                        { PageConsumers, "Convenience consumer" } };
    // With no rows and no requests, these pages open empty. The widths give the text column 95 and
    // leave nothing for the last two columns.
    for (const auto &status : statusPages)
        list << PageSpec{ status.appId, status.title, { 5, 95, 0, 0 }, {}, {} };
    return list;
}

// The mask applies after the shift, so it is written as if the value began at bit 0. With shift 4
// and mask 7, a byte of 0x25 yields 2.
Field settingsField(quint8 group, unsigned page, int byte, int shift, int mask, long row, Update update)
{
    return Field{ TypeSettings, group, page, byte, shift, mask, row, update };
}

// Several rules hold in this list: a group belongs to a single page, because pageOfGroup() reports
// the page of the first entry it meets, and entries that add rows come before those that fill
// them.
QList<Field> buildFields()
{
    QList<Field> list;
    auto add = [&list](quint8 group, unsigned page, int byte, int shift, int mask, long row, Update update) {
        list << settingsField(group, page, byte, shift, mask, row, update);
    };
    // Switches: one bit each, bit i of byte to rows[i].
    auto bits = [&add](quint8 group, unsigned page, int byte, int firstBit, std::initializer_list<long> rows) {
        int bit = firstBit;
        for (long row : rows)
            add(group, page, byte, bit++, 1, row, Update::Switch);
    };

    add(0x10, PageMain, 1, 0, 0xFF, 0x10, Update::ChoiceOfRowZero);

    add(0x20, PageTyres, 1, 0, 1, 0x20, Update::Switch);
    // Row 0x21 has two entries: this bit sets the unit, and the next entry sets the number.
    add(0x20, PageTyres, 1, 1, 1, 0x21, Update::SpeedUnit);
    add(0x20, PageTyres, 2, 0, 0xFF, 0x21, Update::Slider);
    add(0x20, PageTyres, 3, 0, 0xFF, 0x23, Update::Choice);

    bits(0x30, PageDriverAssistance, 1, 0, { 0x30, 0x31 });
    bits(0x30, PageDriverAssistance, 2, 0, { 0x36 });
    bits(0x31, PageDriverAssistance, 1, 0, { 0x32, 0x33, 0x34, 0x35 });
    // This choice counts from 1 on the wire and from 0 in the list; IndexPlusOne in the click
    // rules is the reverse. A byte of 0x32 gives 2 in the low bits, hence index 1, Sport, while
    // its high half gives distance 3, Far. Choosing Sport writes 2 again.
    add(0x31, PageDriverAssistance, 2, 0, 3, 0x37, Update::ChoiceLessOne);
    add(0x31, PageDriverAssistance, 2, 4, 0xF, 0x38, Update::Choice);
    bits(0x31, PageDriverAssistance, 3, 0, { 0x39 });

    // The ids are listed in bit order, which is neither their numeric order nor the order on the
    // page: bit 0 is 0x40, bit 1 is 0x45, bit 2 is 0x3A.
    bits(0x40, PageParking, 1, 0, { 0x40, 0x45, 0x3A });
    // Two values share a byte, volume in the low half and tone in the high half, front in byte 2
    // and rear in byte 3. A byte 2 of 0x73 means front volume 3 and front tone 7.
    add(0x40, PageParking, 2, 0, 0xF, 0x41, Update::Number);
    add(0x40, PageParking, 2, 4, 0xF, 0x42, Update::Number);
    add(0x40, PageParking, 3, 0, 0xF, 0x43, Update::Number);
    add(0x40, PageParking, 3, 4, 0xF, 0x44, Update::Number);

    add(0x50, PageLight, 1, 0, 7, 0x50, Update::Choice);
    // Starts at bit 4, so the three switches take bits 4, 5 and 6, above the switch-on time in
    // bits 0 to 2 of the same byte.
    bits(0x50, PageLight, 1, 4, { 0x51, 0x52, 0xC8 });
    add(0x50, PageLight, 2, 0, 0xFF, 0x53, Update::Slider);
    add(0x50, PageLight, 3, 0, 0xFF, 0x54, Update::Slider);
    add(0x50, PageLight, 4, 0, 0xFF, 0x55, Update::Slider);
    add(0x51, PageLight, 1, 0, 1, 0x56, Update::Choice);
    // Shares byte 1 with the travel mode in bit 0. A byte of 0x09 gives travel mode 1, Left
    // traffic, and a distance of 4.
    add(0x51, PageLight, 1, 1, 7, 0x5F, Update::Slider);
    add(0x51, PageLight, 2, 0, 0xFF, 0x57, Update::Slider);
    add(0x51, PageLight, 3, 0, 0xFF, 0x58, Update::Slider);
    bits(0x51, PageLight, 4, 0, { 0x59, 0x5A });
    add(0x52, PageLight, 1, 0, 0xFF, 0x5B, Update::Slider);
    add(0x52, PageLight, 2, 0, 0xFF, 0x5C, Update::Slider);
    // Byte 4 comes before byte 3 in this list; each entry names its own byte, so the sequence has
    // no effect here.
    add(0x52, PageLight, 4, 0, 0xFF, 0x5D, Update::Slider);
    add(0x52, PageLight, 3, 0, 0xFF, 0x5E, Update::Choice);

    bits(0x60, PageMirrors, 1, 0, { 0x60, 0x61, 0x62, 0x63, 0x64 });

    add(0x70, PageOpening, 1, 0, 7, 0x70, Update::Choice);
    add(0x70, PageOpening, 1, 4, 7, 0x71, Update::Choice);
    bits(0x70, PageOpening, 2, 0, { 0x72, 0x74, 0x66, 0x67, 0x68 });
    bits(0x70, PageOpening, 3, 0, { 0xC9 });

    bits(0x80, PageDisplay, 1, 0, { 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87 });
    bits(0x80, PageDisplay, 2, 0, { 0x88, 0x89 });

    // Settings with two options take one bit, those with three or more take three bits. The option
    // lists on the units page must keep the car's numbering: a byte 2 of 0x11 selects L/100km and
    // psi, both at index 1.
    add(0x90, PageUnits, 1, 0, 1, 0x90, Update::Choice);
    add(0x90, PageUnits, 1, 1, 1, 0x91, Update::Choice);
    add(0x90, PageUnits, 1, 2, 1, 0x92, Update::Choice);
    add(0x90, PageUnits, 1, 4, 7, 0x93, Update::Choice);
    add(0x90, PageUnits, 2, 0, 7, 0x94, Update::Choice);
    add(0x90, PageUnits, 2, 4, 7, 0x95, Update::Choice);

    bits(0xB0, PageProfile, 1, 0, { 0xCA, 0xCB });
    // The mode first: it rebuilds the rows the other fields update.
    add(0xA0, PageProfile, 1, 0, 7, kDrivingModeRow, Update::DrivingMode);
    // Rows 0xD1 to 0xD5 belong to individualRows(). While they are not on the page, the row
    // updates skip these values.
    add(0xA0, PageProfile, 2, 0, 1, 0xD1, Update::Choice);
    add(0xA0, PageProfile, 2, 4, 7, 0xD2, Update::Choice);
    // Climate offers Normal and ECO but no Sport, so ECO is index 1 here and index 2 in the engine
    // list. It therefore has its own update kind, and its click rule writes ClimateIndex instead
    // of the plain index.
    add(0xA0, PageProfile, 3, 0, 7, 0xD3, Update::ChoiceClimate);
    add(0xA0, PageProfile, 3, 4, 7, 0xD5, Update::Choice);
    // Takes no value from the frame, hence the zero mask and the row -1; it is a step that puts
    // the off-road rows on the page. It must stay ahead of the other 0xB1 entries, whose values
    // would otherwise find no row and be dropped.
    add(0xB1, PageProfile, 0, 0, 0, -1, Update::OffRoadRows);
    add(0xB1, PageProfile, 1, 0, 7, 0xE1, Update::Choice);
    add(0xB1, PageProfile, 1, 4, 7, 0xE2, Update::Choice);
    add(0xB1, PageProfile, 2, 4, 7, 0xE3, Update::Choice);
    add(0xB1, PageProfile, 2, 0, 7, 0xE4, Update::Choice);
    // These switches run from bit 7 downwards, whereas bits() counts upwards, so they are entered
    // one at a time.
    add(0xB1, PageProfile, 3, 7, 1, 0xE5, Update::Switch);
    add(0xB1, PageProfile, 3, 6, 1, 0xE6, Update::Switch);
    add(0xB1, PageProfile, 3, 5, 1, 0xE7, Update::Switch);

    // Service answers hold one item per group, so byte and shift are fixed at 1 and 0 and just the
    // mask varies.
    auto service = [&list](quint8 group, long row, Update update, int mask) {
        list << Field{ TypeService, group, PageService, 1, 0, mask, row, update };
    };
    service(0x00, 0x00, Update::ServiceText, 0xFF);
    service(0x10, 0x10, Update::Days, 0xFF);
    service(0x11, 0x11, Update::Distance, 0xFF);
    service(0x20, 0x20, Update::Days, 0xFF);
    service(0x21, 0x21, Update::Distance, 0xFF);
    // The one service entry whose row id differs from its group: 0x22 is the request, 0x8C the
    // switch it sets.
    service(0x22, 0x8C, Update::Switch, 1);
    return list;
}

// The first matching rule is used, so rules for single rows must precede the catch-all of their
// page. On the profile page 0xD3 gets ClimateIndex, while 0xD2 falls through to the last rule and
// gets Index; with that rule first, climate would be written as a plain index too. Switches have
// no rule, which is why the service range stops at 0x8B and resumes at 0x8D, leaving out switch
// 0x8C.
QList<ClickRule> buildClickRules()
{
    // Names for the flag after the id range. With any, the id alone decides and the kind beside it
    // is not compared; with ofKind, the kind must match as well.
    const bool any = true;
    const bool ofKind = false;
    return {
        { PageMain, 0x10, 0x10, any, Kind::Choice, Write::Index, false },
        { PageTyres, 0x21, 0x21, any, Kind::Slider, Write::SliderValue, false },
        { PageTyres, 0x22, 0x22, any, Kind::Text, Write::One, false },
        { PageTyres, 0x23, 0x23, any, Kind::Choice, Write::Index, false },
        { PageDriverAssistance, 0x37, 0x37, any, Kind::Choice, Write::IndexPlusOne, false },
        { PageDriverAssistance, 0x38, 0x38, any, Kind::Choice, Write::Index, false },
        { PageParking, 0x41, 0x44, any, Kind::Slider, Write::SliderAtMostNine, false },
        { PageLight, 0x00, 0xFF, ofKind, Kind::Choice, Write::Index, false },
        { PageLight, 0x00, 0xFF, ofKind, Kind::Slider, Write::SliderValue, false },
        { PageOpening, 0x00, 0xFF, ofKind, Kind::Choice, Write::Index, false },
        { PageUnits, 0x00, 0xFF, ofKind, Kind::Choice, Write::Index, false },
        { PageService, 0x8A, 0x8B, any, Kind::Text, Write::ConfirmDrivingData, false },
        { PageService, 0x8D, 0x8D, any, Kind::Text, Write::ConfirmDrivingData, false },
        { PageFactory, 0xC1, 0xC7, any, Kind::Text, Write::ConfirmFactory, false },
        { PageProfile, 0xD3, 0xD3, any, Kind::Choice, Write::ClimateIndex, true },
        { PageProfile, 0xE4, 0xE4, any, Kind::Choice, Write::ClimateIndex, true },
        { PageProfile, 0xD4, 0xD4, any, Kind::Text, Write::One, false },
        { PageProfile, 0xE8, 0xE8, any, Kind::Text, Write::One, false },
        { PageProfile, 0x00, 0xFF, ofKind, Kind::Choice, Write::Index, true },
    };
}

} // namespace

// Built on the first call and never changed, so the pointers handed out by page() and findRow()
// stay valid until the program ends. Callers must not delete them.
const QList<PageSpec> &pages()
{
    static const QList<PageSpec> list = buildPages();
    return list;
}

// Returns null for an id that has no page, so check the result before use.
const PageSpec *page(unsigned appId)
{
    for (const PageSpec &spec : pages()) {
        if (spec.appId == appId)
            return &spec;
    }
    return nullptr;
}

// The extra profile rows for the individual driving mode. Some texts, such as Engine and Climate,
// recur in offRoadRows() with other ids and options, so tell these rows apart by id, never by
// text.
const QList<Row> &individualRows()
{
    static const QList<Row> rows = {
        choice(0xD1, N("Streering"), { N("Normal"), N("Sport") }, Indented),
        choice(0xD2, N("Engine"), { N("Normal"), N("Sport"), N("ECO") }, Indented),
        choice(0xD3, N("Climate"), { N("Normal"), N("ECO") }, Indented),
        choice(0xD5, N("Front lighting"), { N("Normal"), N("Sport"), N("ECO") }, Indented),
        textRow(0xD4, N("Reset"), Indented),
    };
    return rows;
}

// The extra profile rows filled by group 0xB1. The switches ask for DropIcon themselves because
// sw(), unlike choice() and slider(), doesn't add it.
const QList<Row> &offRoadRows()
{
    static const QList<Row> rows = {
        choice(0xE1, N("Streering"), { N("Normal"), N("Sport") }, Indented),
        choice(0xE2, N("Engine"), { N("Normal"), N("Off-road") }, Indented),
        choice(0xE3, N("Four-wheel drive"), { N("Normal"), N("Off-road") }, Indented),
        choice(0xE4, N("Climate"), { N("Normal"), N("ECO") }, Indented),
        sw(0xE5, N("Down-hill assist control"), Indented | DropIcon),
        sw(0xE6, N("Hill-start assist control"), DropIcon),
        sw(0xE7, N("Parking assist control"), Indented | DropIcon),
        textRow(0xE8, N("Reset")),
    };
    return rows;
}

// Keeps the order of buildFields(), which code applying a group's entries in turn relies on.
const QList<Field> &fields()
{
    static const QList<Field> list = buildFields();
    return list;
}

const QList<ClickRule> &clickRules()
{
    static const QList<ClickRule> list = buildClickRules();
    return list;
}

// Both ends of the id range are included. Null means the catalogue defines no write for this row,
// as with switches, headings and links.
const ClickRule *clickRule(unsigned page, long id, Kind kind)
{
    for (const ClickRule &rule : clickRules()) {
        if (rule.page == page && id >= rule.first && id <= rule.last && (rule.anyKind || rule.kind == kind))
            return &rule;
    }
    return nullptr;
}

// Tells which page an answer belongs to, using type and group together: 0x20 is the tyres page
// under TypeSettings and the service page under TypeService. An unknown pair gives 0, which is no
// page's id.
unsigned pageOfGroup(quint8 dataType, quint8 group)
{
    for (const Field &field : fields()) {
        if (field.dataType == dataType && field.group == group)
            return field.page;
    }
    return 0;
}

// Finds the description of a row even when it is not on the page at the moment. Ids are looked up
// within one page; -1 would return the first heading or link there, so it is no use as a key.
const Row *findRow(unsigned pageId, long id)
{
    if (const PageSpec *spec = page(pageId)) {
        for (const Row &row : spec->rows) {
            if (row.id == id)
                return &row;
        }
    }
    // The profile page is the only one whose rows change with a setting, so its two extra lists
    // are searched after its own rows. 0xE4, for example, is found in the last list.
    if (pageId == PageProfile) {
        for (const QList<Row> *rows : { &individualRows(), &offRoadRows() }) {
            for (const Row &row : *rows) {
                if (row.id == id)
                    return &row;
            }
        }
    }
    return nullptr;
}

} // namespace VWSettings
