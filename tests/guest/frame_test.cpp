// The frame codec: what the encoders write reads back the same, and every
// body that is not exactly one well-formed frame is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/guest_frame.h"
#include "fuzz/guest/guest_frame_inputs.h"

namespace {

// The pointer looks into the string itself and is valid only while that string lives unchanged. A
// temporary, as in the header checks below, lives until the call that uses it is over.
const uint8_t* bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// The decoders take a body without its header, so the first GUEST_FRAME_HEADER bytes are cut off
// here.
std::string body_of(const std::string& frame) {
    return frame.substr(GUEST_FRAME_HEADER);
}

TEST(GuestFrames, WhatIsWrittenReadsBack) {
    GuestRequest request;
    request.code = 156;
    request.slots[0].tag = GUEST_SLOT_BUFFER;
    request.slots[0].size = 40;
    request.slots[1].tag = GUEST_SLOT_TEXT;
    request.slots[1].data = "%d and %s";
    request.slots[2].tag = GUEST_SLOT_NUMBER;
    request.slots[2].number = -7;
    request.slots[3].tag = GUEST_SLOT_REAL;
    // 0.25, like -1.5 in the reply, is exact in binary, so the value read back can be compared for
    // equality.
    request.slots[3].real = 0.25;
    request.slots[4].tag = GUEST_SLOT_BYTES;
    // The length is given because a string built from the literal alone would end at the NUL.
    // Bytes may hold a NUL; a text with one is refused.
    request.slots[4].data = std::string("a\0b", 3);
    request.slots[5].tag = GUEST_SLOT_HANDLE;
    request.slots[5].size = 0xFFFFFFF0u;
    request.slots[6].tag = GUEST_SLOT_NUMBER_OUT;
    request.slots[7].tag = GUEST_SLOT_REAL_OUT;
    std::string frame;
    guest_encode_request(request, &frame);
    GuestFrameHeader header{};
    ASSERT_TRUE(guest_read_header(bytes(frame), &header));
    EXPECT_EQ(header.kind, FRAME_REQUEST);
    EXPECT_EQ(header.length, frame.size() - GUEST_FRAME_HEADER);
    GuestRequest back;
    const std::string body = body_of(frame);
    ASSERT_TRUE(guest_decode_request(bytes(body), body.size(), &back));
    EXPECT_EQ(back.code, 156);
    EXPECT_EQ(back.slots[0].size, 40u);
    EXPECT_EQ(back.slots[1].data, "%d and %s");
    EXPECT_EQ(back.slots[2].number, -7);
    EXPECT_EQ(back.slots[3].real, 0.25);
    EXPECT_EQ(back.slots[4].data, std::string("a\0b", 3));
    EXPECT_EQ(back.slots[5].size, 0xFFFFFFF0u);
    EXPECT_EQ(back.slots[7].tag, GUEST_SLOT_REAL_OUT);

    GuestReply reply;
    reply.status = 1;
    reply.result = -2;
    reply.slots[0].tag = GUEST_SLOT_BUFFER;
    reply.slots[0].data = "text";
    reply.slots[6].tag = GUEST_SLOT_NUMBER_OUT;
    reply.slots[6].number = 42;
    reply.slots[7].tag = GUEST_SLOT_REAL_OUT;
    reply.slots[7].real = -1.5;
    // One string serves the four frames. It is emptied before each reuse because body_of cuts a
    // single header off the front and the decoders refuse bytes left over.
    frame.clear();
    guest_encode_reply(reply, &frame);
    GuestReply reply_back;
    const std::string reply_body = body_of(frame);
    ASSERT_TRUE(guest_decode_reply(bytes(reply_body), reply_body.size(), &reply_back));
    EXPECT_EQ(reply_back.status, 1);
    EXPECT_EQ(reply_back.result, -2);
    EXPECT_EQ(reply_back.slots[0].data, "text");
    // Slot 1 was never set in the reply: an untouched slot reads back as an empty one.
    EXPECT_EQ(reply_back.slots[1].tag, GUEST_SLOT_EMPTY);
    EXPECT_EQ(reply_back.slots[6].number, 42);
    EXPECT_EQ(reply_back.slots[7].real, -1.5);

    GuestStart start;
    start.arguments = {"one", "", "three"};
    start.window.handle = 9;
    start.window.owner = "tally";
    start.window.event[0] = 1;
    start.window.event[4] = -3;
    start.window.event_pending = true;
    frame.clear();
    guest_encode_start(start, &frame);
    GuestStart start_back;
    const std::string start_body = body_of(frame);
    ASSERT_TRUE(guest_decode_start(bytes(start_body), start_body.size(), &start_back));
    // The test sets no version, so this one was filled in by GuestStart or by the encoder.
    EXPECT_EQ(start_back.version, GUEST_PROTOCOL_VERSION);
    EXPECT_EQ(start_back.arguments, start.arguments);
    EXPECT_EQ(start_back.window.owner, "tally");
    EXPECT_EQ(start_back.window.event[4], -3);
    EXPECT_TRUE(start_back.window.event_pending);

    frame.clear();
    guest_encode_result("the answer", &frame);
    std::string text;
    const std::string result_body = body_of(frame);
    ASSERT_TRUE(guest_decode_result(bytes(result_body), result_body.size(), &text));
    EXPECT_EQ(text, "the answer");
}

// Two digits make one byte: "8100" gives 0x81 0x00. An odd digit at the end is dropped, and a pair
// without a hex digit makes std::stoi throw.
std::string unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

TEST(GuestFrames, EveryMalformedBodyIsRefused) {
    // Eight zero bytes, one empty tag for each slot. The 14 digits used below are the seven slots
    // left beside a filled one.
    const std::string empty_slots(16, '0');
    struct Case {
        const char* what;
        std::string body;
    };
    // Numbers are little-endian. The single buffer asks for 0x00100001 bytes, one more than 1 MiB.
    // In the case of buffers taken together the sizes are 524288, 524288 and 65536: each is well
    // below 1 MiB, and only their sum of 1114112 is above it, so the decoder has to add the sizes
    // up.
    const Case requests[] = {
        {"nothing", ""},
        {"a code alone", "8100"},
        {"seven slots", "8100" + std::string(14, '0')},
        {"an unknown tag", "8100"
                           "09" +
                               std::string(14, '0')},
        {"a number cut short", "8100"
                               "010000" +
                                   empty_slots},
        {"a text longer than the body", "8100"
                                        "0305000000616263" +
                                            std::string(14, '0')},
        {"a NUL in a text", "8100"
                            "030100000000" +
                                std::string(14, '0')},
        {"a buffer over the bound", "8100"
                                    "0501001000" +
                                        std::string(14, '0')},
        {"two buffers over the bound together", "8100"
                                                "0500000800"
                                                "0500000800"
                                                "0500000100" +
                                                    std::string(10, '0')},
        {"bytes left over", "8100" + empty_slots + "00"},
    };
    for (const Case& c : requests) {
        SCOPED_TRACE(c.what);
        const std::string body = unhex(c.body);
        GuestRequest out;
        EXPECT_FALSE(guest_decode_request(bytes(body), body.size(), &out));
    }
    // The length field agrees with the text in both bodies, so only the bound decides: 0x200 is
    // 512 and refused, 0x1ff is 511 and the longest accepted.
    const std::string long_result = unhex("00020000") + std::string(512, 'x');
    std::string text;
    EXPECT_FALSE(guest_decode_result(bytes(long_result), long_result.size(), &text));
    const std::string just_fits = unhex("ff010000") + std::string(511, 'x');
    EXPECT_TRUE(guest_decode_result(bytes(just_fits), just_fits.size(), &text));

    // Four bytes of length, then the kind, then bytes that have to be zero. Kind 5 passes while 0
    // and 6 are refused, and a 1 in the seventh byte is refused. A length of 0x00101000 (1052672)
    // passes, 0x00111000 (1118208) does not.
    GuestFrameHeader header{};
    EXPECT_FALSE(guest_read_header(bytes(unhex("0000000006000000")), &header));
    EXPECT_TRUE(guest_read_header(bytes(unhex("0000000005000000")), &header));
    EXPECT_FALSE(guest_read_header(bytes(unhex("0000000000000000")), &header));
    EXPECT_FALSE(guest_read_header(bytes(unhex("0000000002000100")), &header));
    EXPECT_FALSE(guest_read_header(bytes(unhex("0010110002000000")), &header));
    EXPECT_TRUE(guest_read_header(bytes(unhex("0010100002000000")), &header));
}

TEST(GuestFrames, TheFuzzCorpusGoesThroughTheDecoder) {
    int inputs = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(WYNDRELL_TEST_DATA "/fuzz/guest_frames")) {
        SCOPED_TRACE(entry.path().string());
        // Binary mode keeps the input's bytes as they are. An empty file gives an empty string and
        // goes through with size 0.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string data = s.str();
        fuzz_guest_frames(bytes(data), data.size());
        ++inputs;
    }
    // At least six inputs are required, so that an emptied corpus does not pass as a success.
    EXPECT_GT(inputs, 5);
}

} // namespace
