// ParseIpAddress: the dotted text of scripts and TCP/IP settings read as strtoul reads numbers.
#include "config/IpAddress.h"

#include <gtest/gtest.h>

namespace config {
namespace {

struct IpCase {
    std::string text;
    IpAddress bytes;
};

class ParseIpAddressCases : public testing::TestWithParam<IpCase> {};

TEST_P(ParseIpAddressCases, GiveTheBytesInOrderOrFourZeros) {
    EXPECT_EQ(ParseIpAddress(GetParam().text), GetParam().bytes) << GetParam().text;
}

// The prefix picks the base: 0x0A is 10 and 010 is octal 8, while 09 fails because 9 is no octal
// digit. Blanks may stand before a number but not after the last one, and there must be exactly
// four numbers, none above 255.
INSTANTIATE_TEST_SUITE_P(Cases, ParseIpAddressCases,
                         testing::Values(IpCase{"192.168.1.5", {192, 168, 1, 5}}, IpCase{"0.0.0.0", {0, 0, 0, 0}},
                                         IpCase{"255.255.255.255", {255, 255, 255, 255}},
                                         IpCase{"0x0A.010.0.1", {10, 8, 0, 1}}, IpCase{" 1. 2.3.4", {1, 2, 3, 4}},
                                         IpCase{"1.2.256.4", {}}, IpCase{"1.2.3", {}}, IpCase{"1.2.3.4.", {}},
                                         IpCase{"1.2.3.4 ", {}}, IpCase{"1.2..4", {}}, IpCase{"", {}},
                                         IpCase{"10.0.0.1,10.0.0.2", {}}, IpCase{"-1.2.3.4", {}},
                                         IpCase{"09.1.1.1", {}}, IpCase{"99999999999999999999.1.1.1", {}}));

// Bytes above 127 would come out negative if they were printed as signed characters.
TEST(DottedAddress, WritesEachByteUnsigned) { EXPECT_EQ(DottedAddress({255, 0, 128, 7}), "255.0.128.7"); }

}  // namespace
}  // namespace config
