// RDS groups as the radio window decodes them: anything off the air, eight
// bytes (blocks A to D, high byte first) per group, the whole input fed in
// turn into one state. The state stays within its bounds whatever comes.
#include "FuzzWorld.h"

#include "RDSDecoder.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RDS::Data state;
    RDS::reset(state, 9810, 0);
    for (size_t at = 0; at + 8 <= size; at += 8) {
        auto word = [data, at](int i) { return quint32((data[at + 2 * i] << 8) | data[at + 2 * i + 1]); };
        const RDS::GroupResult result = RDS::decodeGroup(state, word(0), word(1), word(2), word(3), at);
        ZOV_FUZZ_CHECK(state.afCount >= 1 && state.afCount <= RDS::kMaxAF, "the AF count left its bounds");
        ZOV_FUZZ_CHECK(state.psMask <= 0x0F, "the name mask left its bounds");
        ZOV_FUZZ_CHECK(state.pty <= 31, "a programme type above 31");
        ZOV_FUZZ_CHECK(RDS::displayText(state).size() <= 8, "a name longer than 8 characters");
        for (quint8 code : result.afAdded)
            ZOV_FUZZ_CHECK(code >= 1 && code <= RDS::kMaxAFCode, "an AF code outside 1..204 was added");
        for (QChar c : state.psName)
            ZOV_FUZZ_CHECK(c.unicode() >= 0x20, "a control character in the name");
    }
    return 0;
}
