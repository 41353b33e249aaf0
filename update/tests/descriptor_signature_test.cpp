#include "update/descriptor_signature_win.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "signature_test_data.h"

namespace bv {
namespace {

// The literals may hold NUL bytes: take their whole length.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

const std::string kBody = Bytes(kSignedBody);
const std::string kGood = Bytes(kSignatureByTestKey);

std::string FlipBit(std::string bytes, size_t index) {
  bytes[index] = char(bytes[index] ^ 0x01);
  return bytes;
}

TEST(DescriptorSignatureTest, SignatureOfThePublisherKeyIsAccepted) {
  ASSERT_EQ(kGood.size(), 256u);
  EXPECT_TRUE(VerifyDescriptorSignature(kBody, kGood, kTestPublicKey));
}

TEST(DescriptorSignatureTest, AnythingElseIsRefused) {
  std::string changedBody = kBody;
  changedBody.replace(changedBody.find("1.0.1.22"), 8, "1.0.1.99");
  const struct {
    const char* what;
    std::string body;
    std::string signature;
    std::string key;
  } cases[] = {
      {"missing signature", kBody, "", kTestPublicKey},
      {"error page instead of a signature", kBody, "<html><body>404 Not Found</body></html>", kTestPublicKey},
      {"signature cut short", kBody, kGood.substr(0, 255), kTestPublicKey},
      {"signature one byte longer", kBody, kGood + '\0', kTestPublicKey},
      {"first bit of the signature changed", kBody, FlipBit(kGood, 0), kTestPublicKey},
      {"last bit of the signature changed", kBody, FlipBit(kGood, 255), kTestPublicKey},
      {"descriptor changed after signing", changedBody, kGood, kTestPublicKey},
      {"descriptor with one more line end", kBody + "\r\n", kGood, kTestPublicKey},
      {"descriptor cut short", kBody.substr(0, kBody.size() - 1), kGood, kTestPublicKey},
      {"empty descriptor", "", kGood, kTestPublicKey},
      {"signed by another key", kBody, Bytes(kSignatureByOtherKey), kTestPublicKey},
      {"checked against another key", kBody, kGood, kOtherPublicKey},
      {"key of 1024 bits, even when it matches", kBody, Bytes(kSignatureByShortKey), kShortPublicKey},
      {"no key", kBody, kGood, ""},
      {"key text that is not PEM", kBody, kGood, "not a key"},
      {"private key block instead of public", kBody, kGood,
       "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(VerifyDescriptorSignature(c.body, c.signature, c.key)) << c.what;
  }
}

}  // namespace
}  // namespace bv
