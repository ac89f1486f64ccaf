// Sine and cosine of extended radians, to the bit the C library's sinl and
// cosl, with a reduction to the quarter turn of our own. Written from and
// proved on glibc 2.36 on x86-64 (its sinl and cosl, their reduction and
// their table); the configure step (cmake/RadianTrig.cmake) proves it again
// against the C library it finds and builds it in only where that holds.
//
// What the library computes (its extended sine and cosine on x86-64), for an
// argument x above the threshold below, which it evaluates directly:
//  1. n = the integer nearest x * 2/pi, and S = x - n pi/2 as the sum of two
//     doubles, from a 120-bit product by 2/pi. The product's dropped terms
//     and the cut pi/2 make S differ from the true x - n pi/2 by less than
//     2^-113; the rounded sums that form the two doubles add less than
//     2^-100 |S|. S is split exactly into y0 = S rounded to extended and
//     y1 = S - y0.
//  2. By n mod 4, sin x is  S(y), C(y), -S(y), -C(y) and cos x is
//     C(y), -S(y), -C(y), S(y) of the reduced argument y = y0 + y1.
//  3. Below |y0| = 0.1484375 S and C are polynomials of y0 alone: the
//     library's own sinl(y0) and cosl(y0), which reduce nothing there.
//     Above it, h = (19 + k) / 128 with k = trunc(128 (|y0| - 0.14453125)),
//     l = |S| - h rounded to extended, and
//       S = sign(y0) (sin h + (sin_lo h + sin h cm(l) + cos h sn(l)))
//       C = cos h + (cos_lo h - (sin h sn(l) - cos h cm(l)))
//     with the polynomials sn(l) = sin l and cm(l) = cos l - 1 below, their
//     coefficients the library's, evaluated in the library's order.
// Here x - n pi/2 is formed exactly in units of 2^-120 (pi/2 to the nearest
// unit, n at most 5), and y0 and l are taken only when every value within
// w = |x - n pi/2| 2^-94 + 2^-109 of them rounds to the same extended value:
// w is 2^6 times the library's relative error and 15 times its fixed one,
// so its y0 and l are ours. n is taken only when |x - n pi/2| < pi/4 - 2^-60 (the library's n
// is then the same), and x - n pi/2 only above 2^-40 in size (below it the
// library widens its product). Every other argument goes to the library.
// The configure step compares the bits at every decision edge and on a
// random sample, tests/astro/radian_trig_test.cpp compares them in every
// build, bench/trig_identity.cpp over 10^8 arguments and over every argument
// of 10^5 updates.
#include "astro/radian_trig_reduction.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace selvara {

namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// The largest argument the library evaluates without reducing it:
// significand 0xc90fdaa2ffffffff, just above pi/4.
constexpr Extended DirectLimit = 0xc90fdaa2ffffffffp-64L;

// Fixed point in units of 2^-120; every extended value from 1/2 to 8 is a
// whole number of them.
constexpr int UnitExponent = -120;
constexpr UInt128 HalfPiUnits = (UInt128{0x1921fb54442d184} << 64) | 0x69898cc51701b83aU;  // pi/2, nearest
constexpr UInt128 QuarterPiUnits = HalfPiUnits >> 1;
constexpr UInt128 Margin = UInt128{1} << 60;           // 2^-60
constexpr UInt128 SmallestReduced = UInt128{1} << 80;  // 2^-40

// sin l ~ l (1 + z (S1 + z (S2 + z (S3 + z (S4 + z S5))))) and
// cos l - 1 ~ z (C1 + z (C2 + z (C3 + z (C4 + z C5)))), z = l^2, |l| <= 1/256.
constexpr Extended S1 = -1.66666666666666666666666666666666659E-01L;
constexpr Extended S2 = 8.33333333333333333333333333146298442E-03L;
constexpr Extended S3 = -1.98412698412698412697726277416810661E-04L;
constexpr Extended S4 = 2.75573192239848624174178393552189149E-06L;
constexpr Extended S5 = -2.50521016467996193495359189395805639E-08L;
constexpr Extended C1 = -5.00000000000000000000000000000000000E-01L;
constexpr Extended C2 = 4.16666666666666666666666666556146073E-02L;
constexpr Extended C3 = -1.38888888888888888888309442601939728E-03L;
constexpr Extended C4 = 2.48015873015862382987049502531095061E-05L;
constexpr Extended C5 = -2.75573112601362126593516899592158083E-07L;

// Cosine and sine of h = (19 + k) / 128, k = 0..82 (the last row lies just
// past pi/4): each the nearest extended value and the nearest extended value
// to the remainder. Rows printed by scripts/sine_table.
struct QuarterTurnRow {
  Extended CosHigh, CosLow, SinHigh, SinLow;
};
// clang-format off
constexpr QuarterTurnRow Rows[] = {
    {0xfd2f5320e1b79021p-64L, -0xc9644ba0ce10c6abp-129L, 0x977142f255c47436p-66L, 0xbc3e8847ea1c67adp-131L},  // 19/128
    {0xfce1a053e621438bp-64L, 0xdac18edd188b7e15p-129L, 0x9f598962eb365a90p-66L, -0xa665264d1bc1535ep-131L},  // 20/128
    {0xfc8ffa01ba680741p-64L, 0xfc0b2c561b3fbe40p-129L, 0xa73f526e2f93d995p-66L, -0xc49aa7f1a07decb6p-131L},  // 21/128
    {0xfc3a6170f767ac73p-64L, 0xbac7b3353a873c3bp-129L, 0xaf227e7d09379521p-66L, 0xef3e701d928a4a96p-131L},  // 22/128
    {0xfbe0d7f7fef11e71p-64L, -0xab788ea81612b750p-129L, 0xb702ee02d26a5fffp-66L, -0xcb1722e072462085p-132L},  // 23/128
    {0xfb835efcf670dd2dp-64L, -0xc80c36dcb408af61p-131L, 0xbee0817dd795a8adp-66L, 0xb50e23c97c2b12c4p-131L},  // 24/128
    {0xfb21f7f5c156696bp-64L, 0xac1fe28ac5fd7667p-136L, 0xc6bb1977d54a1dbep-66L, 0xbb3a688d59c4c91cp-134L},  // 25/128
    {0xfabca467fb3cb8f2p-64L, -0xbe583f89c5731487p-130L, 0xce9296867618919cp-66L, 0x87b016226fa7d28ap-131L},  // 26/128
    {0xfa5365e8f1d3ca28p-64L, -0x83c494512a3364d0p-129L, 0xd666d94bd03b2667p-66L, 0xf895052642b0ef0bp-131L},  // 27/128
    {0xf9e63e1d9e8b6f6fp-64L, 0xb8a5aeb96d7b6704p-130L, 0xde37c276e30ccb38p-66L, 0xd2b53d865582e452p-132L},  // 28/128
    {0xf9752eba9fff6b99p-64L, -0xf7a82a4a9f56ad9ap-129L, 0xe60532c4144d14f3p-66L, -0xd09bc87c6b2b990ap-133L},  // 29/128
    {0xf90039843324f9b9p-64L, 0x8082d833096d97dap-129L, 0xedcf0afdad2e7d9ap-66L, 0xef9499c81f0d9651p-132L},  // 30/128
    {0xf887604e2c39dbb2p-64L, 0xe4ec5825059a78a0p-132L, 0xf5952bfc572d15e8p-66L, 0xfca854698aba3304p-132L},  // 31/128
    {0xf80aa4fbef750ba8p-64L, -0xf859868d40d60eb8p-129L, 0xfd5776a798abb5d4p-66L, 0x9debdc7351e8b1afp-131L},  // 32/128
    {0xf78a098069792dabp-64L, -0x86c237b4dc9074b3p-129L, 0x828ae5fb28aadcc9p-65L, -0xc29dfd8ec7722b84p-132L},  // 33/128
    {0xf7058fde0788dfc8p-64L, 0xb71fd10f13c9e84ap-133L, 0x866806779b21acc1p-65L, -0xc28324f8ad1eeeb9p-130L},  // 34/128
    {0xf67d3a26af7d07aap-64L, 0x97ada855f1800d00p-129L, 0x8a430d54a6ef5641p-65L, 0xefc9493d4b8e81aap-130L},  // 35/128
    {0xf5f10a7bb77d3dfap-64L, 0xc1da8b5784278328p-132L, 0x8e1beb2635c3b28cp-65L, 0xedfc1b9fe8ffc637p-133L},  // 36/128
    {0xf561030ddd7a7896p-64L, 0xea9f4a32c6521555p-132L, 0x91f29088d579ad62p-65L, -0x80334eff185e4d91p-132L},  // 37/128
    {0xf4cd261d3e6c15bbp-64L, 0xda721d618c34ab00p-130L, 0x95c6ee21f5a4f915p-65L, 0xa7133e5b00d466e7p-130L},  // 38/128
    {0xf43575f94d4f6b27p-64L, 0xbd7eddac534a992bp-130L, 0x9998f4a024fc3bc2p-65L, -0xd252fcf3f4e6b821p-130L},  // 39/128
    {0xf399f500c9e9fd38p-64L, -0xa2cd51b384a8ef12p-129L, 0x9d6894bb4e9ec004p-65L, 0xf554121e0e69c511p-133L},  // 40/128
    {0xf2faa5a1b74e82fdp-64L, 0xc3f40bf22ee701d2p-129L, 0xa135bf34f734b41fp-65L, -0xe3ab82e2cfaf335fp-131L},  // 41/128
    {0xf2578a595224dd2ep-64L, 0xd7f45d65f3398ceap-129L, 0xa50064d879e90304p-65L, 0xee9aec23ab20b082p-130L},  // 42/128
    {0xf1b0a5b406b526d9p-64L, -0xf275402a46e5e467p-129L, 0xa8c8767b453bd367p-65L, -0xa3aa8443c3334130p-130L},  // 43/128
    {0xf105fa4d66b607a6p-64L, 0xfa89c084e4a40887p-129L, 0xac8de4fd17acb97cp-65L, 0xe97587fc195c8a44p-130L},  // 44/128
    {0xf0578ad01ede7080p-64L, -0xb8c7ec4728cf6a02p-129L, 0xb050a1483c3ba8d9p-65L, -0x9fd15dbb32444032p-136L},  // 45/128
    {0xefa559f5ec3aec3ap-64L, 0x9d6066324f145a84p-129L, 0xb4109c51c6bfb44fp-65L, -0x9202444aace28b31p-132L},  // 46/128
    {0xeeef6a879146af0cp-64L, -0xc8d42ba2bea7e584p-133L, 0xb7cdc719d012aa85p-65L, 0xf053ba76834d9210p-130L},  // 47/128
    {0xee35bf5ccac89053p-64L, -0xc9b889232cb16e07p-130L, 0xbb8812abb2109e91p-65L, 0xa519d68926379761p-130L},  // 48/128
    {0xed785b5c44741b45p-64L, -0xd8752868c598ebd6p-129L, 0xbf3f701e436a6c94p-65L, -0xef36afd6bc774eb4p-130L},  // 49/128
    {0xecb7417b8d4ee3ffp-64L, -0xf21516fe3156dc38p-130L, 0xc2f3d094134a4b15p-65L, -0xfc592814c7f06b68p-130L},  // 50/128
    {0xebf274bf0bda4f62p-64L, 0x88fcad4126c4cf32p-129L, 0xc6a5253ba4c97a89p-65L, 0x80ba9d98c9762aa3p-130L},  // 51/128
    {0xeb29f839f201fd14p-64L, -0x8d90d2fb0dd2b0e2p-129L, 0xca535f4faa36252cp-65L, 0xc7b065f02a102847p-130L},  // 52/128
    {0xea5dcf0e30cf03e7p-64L, -0xd1221e9c27b35d41p-129L, 0xcdfe701740288214p-65L, -0xe32e6fa7ae02d015p-131L},  // 53/128
    {0xe98dfc6c6be031e6p-64L, 0xdd3089cbdd18a75bp-132L, 0xd1a648e628664f2ep-65L, 0xef1c4af313337712p-130L},  // 54/128
    {0xe8ba8393eca7821bp-64L, -0xb5384f96dc93dfddp-129L, 0xd54adb1d0493b69dp-65L, 0xd829d87f8fe79567p-130L},  // 55/128
    {0xe7e367d2956cfb17p-64L, -0x92abdc357cc65ff5p-129L, 0xd8ec182990b0b4a4p-65L, -0x90b2e67d464eb54ep-130L},  // 56/128
    {0xe708ac84d4172a3ep-64L, 0x9cdd98884d0a7850p-130L, 0xdc89f186dd621439p-65L, -0xad2f6c3ff0b2b846p-132L},  // 57/128
    {0xe62a551594b970a7p-64L, 0xe162ba83a981c908p-129L, 0xe02458bd8a05191ap-65L, -0xcc540b02cbf333c8p-136L},  // 58/128
    {0xe54864fe33e8575dp-64L, -0xa81485e3461c9cafp-129L, 0xe3bb3f63fe8cef0ap-65L, 0xeb2e5c2a7d9ca71cp-130L},  // 59/128
    {0xe462dfc670d421abp-64L, 0xf468564048a3c51bp-130L, 0xe74e971ea528f6d0p-65L, 0xdd7b494759fd810cp-131L},  // 60/128
    {0xe379c9045f29d518p-64L, -0xedfdd56da0f7ea13p-130L, 0xeade51a023b30a51p-65L, 0x9129d7f0a71de6f6p-130L},  // 61/128
    {0xe28d245c58baef72p-64L, 0x89788caaf000f10ep-130L, 0xee6a60a994e4d21bp-65L, -0xce47a38099865318p-130L},  // 62/128
    {0xe19cf580eeec046bp-64L, -0xbd7ba0b16ff02621p-129L, 0xf1f2b60ac153477bp-65L, -0x9042133f11e39cf7p-131L},  // 63/128
    {0xe0a94032dbea7ceep-64L, -0x8444c4ba0a0a4cf5p-129L, 0xf57743a2582f7f44p-65L, -0x9b43c9b027c8499ap-130L},  // 64/128
    {0xdfb20840f3a9b36fp-64L, 0xf5c58a2a6851216cp-129L, 0xf8f7fb5e27cbda2ep-65L, 0x84be29d496fec44fp-130L},  // 65/128
    {0xdeb7518814a7a932p-64L, -0x8866ee7dec657c76p-129L, 0xfc74cf3b55e4b8cfp-65L, -0xd5ea1a5feb97b4dfp-131L},  // 66/128
    {0xddb91ff318799173p-64L, -0x85b75a5eb8eec15dp-129L, 0xffedb14697abd1f5p-65L, -0xacda2df492ba9884p-130L},  // 67/128
    {0xdcb7777ac4207051p-64L, 0xd1e63c7d6f019d39p-129L, 0x81b149ce34caa5a5p-64L, -0xcd78397b01594aacp-131L},  // 68/128
    {0xdbb25c25b8260c15p-64L, -0x91843671366e48f4p-132L, 0x8369b434a372da7fp-64L, -0x946eb1c039263c3fp-129L},  // 69/128
    {0xdaa9d20860827064p-64L, -0x86b8fd85ea859b34p-134L, 0x852010f4f0800521p-64L, 0xde2f6375851d4f42p-130L},  // 70/128
    {0xd99ddd44e44a43d5p-64L, -0xad717049ab7efbe4p-130L, 0x86d45935ab396cb5p-64L, -0xdef0bee908d58655p-131L},  // 71/128
    {0xd88e820b1526311ep-64L, -0xaa78410fcf9596b2p-130L, 0x88868625b4e1dbb2p-64L, 0xc4cc404cc08949c8p-130L},  // 72/128
    {0xd77bc4985e93a608p-64L, -0xd89e5d1be510e510p-130L, 0x8a3690fc5bfc11c0p-64L, -0xd5943b18caf5da17p-129L},  // 73/128
    {0xd665a937b4ef2b1fp-64L, 0xdaa375adb3114883p-129L, 0x8be472f9776d809bp-64L, -0xd477e8edbc29c299p-132L},  // 74/128
    {0xd54c3441844897fdp-64L, -0xe0f581f3541c8b2dp-129L, 0x8d902565817ee784p-64L, -0xc863865daff3fdcdp-129L},  // 75/128
    {0xd42f6a1b9f0168cep-64L, -0xfce3d09c3726cfb2p-132L, 0x8f39a191b2ba6123p-64L, -0xb80b617c54b80058p-129L},  // 76/128
    {0xd30f4f392c357ab0p-64L, 0xcc38bf514fb364ccp-129L, 0x90e0e0d81ca67879p-64L, 0xd992591d518502b8p-129L},  // 77/128
    {0xd1ebe81a95ee752ep-64L, 0x9144d79a65add246p-129L, 0x9285dc9bc45dd9eap-64L, 0xf40915ef33967106p-130L},  // 78/128
    {0xd0c5394d77222819p-64L, 0xbc4ae6d806ae8e10p-129L, 0x94288e48bd0335fcp-64L, 0x838997a524092f52p-129L},  // 79/128
    {0xcf9b476c897c25c6p-64L, -0x80315e45819ee2a1p-129L, 0x95c8ef544210ec0cp-64L, -0xdc76c85aabec2f5dp-129L},  // 80/128
    {0xce6e171f92f2e27fp-64L, 0xc8894c9fb110376cp-130L, 0x9766f93cd18413a7p-64L, -0xaa07c607207aea89p-129L},  // 81/128
    {0xcd3dad1b5328a2e4p-64L, 0xb3f327e9ea211034p-129L, 0x9902a58a45e27bedp-64L, 0xd0825684d6cebdaap-129L},  // 82/128
    {0xcc0a0e21709883a4p-64L, -0xff6ee1ee5f811c43p-136L, 0x9a9bedcdf01b38dap-64L, -0xd81850fbf0fc43aep-129L},  // 83/128
    {0xcad33f00658fe5e8p-64L, 0x812ef03ce99a839bp-130L, 0x9c32cba2b14156efp-64L, 0xa4ad89f0af32394dp-133L},  // 84/128
    {0xc99944936cf48c89p-64L, 0x8ffc9ff3259eedbdp-131L, 0x9dc738ad14204e69p-64L, -0xca74fa5e0f4fb34ep-129L},  // 85/128
    {0xc85c23c26ed7b6f0p-64L, 0xa77aa3623c94b411p-131L, 0x9f592e9b66a9cf90p-64L, 0xd478f54782033309p-129L},  // 86/128
    {0xc71be181ecd6875dp-64L, -0xe92d4f52fe19aefcp-131L, 0xa0e8a725d33c828cp-64L, 0x8fd287ecf4d0afffp-131L},  // 87/128
    {0xc5d882d2ee48030cp-64L, 0xf80fa51d303c6901p-129L, 0xa2759c0e79c35582p-64L, 0xa4f8656abea80b83p-129L},  // 88/128
    {0xc4920cc2ec38fb89p-64L, 0xd9c413ed844427e3p-131L, 0xa400072188acf49dp-64L, -0xa53a31f687f1f2e4p-130L},  // 89/128
    {0xc348846bbd363134p-64L, -0xe003a802c45d8fccp-129L, 0xa587e23555bb0808p-64L, 0xda05738cc59ba526p-129L},  // 90/128
    {0xc1fbeef380e4ffddp-64L, 0xb4c27d90e45ec880p-129L, 0xa70d272a76a8d4b7p-64L, -0x97c4dbe3b5122dd2p-130L},  // 91/128
    {0xc0ac518c8b6ae711p-64L, -0x8b90b8228de69d4ap-129L, 0xa88fcfebd9a8dd48p-64L, -0xe861c48830ede337p-131L},  // 92/128
    {0xbf59b17550a44068p-64L, 0xeb2d252cacf9e7c7p-129L, 0xaa0fd66eddb92123p-64L, 0xb0a14834e446e281p-130L},  // 93/128
    {0xbe0413f84f2a771cp-64L, 0xc2928d51197e9b44p-129L, 0xab8d34b36acd9872p-64L, 0x8769a1f632ebf1d7p-131L},  // 94/128
    {0xbcab7e6bfb2a14aap-64L, -0x9dba7516b912826dp-129L, 0xad07e4c409d08c50p-64L, -0xb8adf5089ea7b68fp-129L},  // 95/128
    {0xbb4ff632a908f73fp-64L, -0xfab9f18d1899b12cp-130L, 0xae7fe0b5fc786b2ep-64L, -0xd323c52a1d7eb6efp-129L},  // 96/128
    {0xb9f180ba77dd0751p-64L, 0xc51c26b52a105320p-129L, 0xaff522a954f2ba17p-64L, -0x988408efa4730286p-130L},  // 97/128
    {0xb890237d3bb3c285p-64L, -0x93d6bf58dfd280bep-129L, 0xb167a4c90d63c424p-64L, 0x99ea9276f98477a8p-129L},  // 98/128
    {0xb72be40067aaf2c0p-64L, 0xa1b7b6f42987afaap-129L, 0xb2d7614b1f3aaa25p-64L, -0x834a477d62078d70p-130L},  // 99/128
    {0xb5c4c7d4f7dae916p-64L, -0xa70f266169cb6ce6p-129L, 0xb44452709a597529p-64L, 0xb226eca8694b3a22p-133L},  // 100/128
    {0xb45ad4975b1294cbp-64L, -0x8d6cc2fc4dc37566p-130L, 0xb5ae7285bc10cf51p-64L, 0xaea708fd1f16f462p-129L},  // 101/128
};
// clang-format on
static_assert(std::size(Rows) == 83);

// A value rounded to 64 significant bits: m 2^(Exponent - 63) with m's top
// bit set, or nothing (Significand 0).
struct Rounded {
  std::uint64_t Significand;
  int Exponent;
};

// a units (at least 2^64, below 2^128) rounded to 64 significant bits, ties
// to even; nothing when some value within w units of a rounds to another
// one. The bits rounded off lie in the low word.
Rounded RoundUnits(UInt128 a, std::uint64_t w) {
  const std::uint64_t high = static_cast<std::uint64_t>(a >> 64);
  const std::uint64_t low = static_cast<std::uint64_t>(a);
  if (high == 0) return {0, 0};  // below 2^-56: never asked for
  const int lead = __builtin_clzll(high);
  const int shift = 64 - lead;  // 1..64
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  // A window narrower than a quarter step cannot reach the midpoints of the
  // next smaller binade; it must not hold a midpoint of this one.
  if (w >= half / 2) return {0, 0};
  const std::uint64_t rest = shift == 64 ? low : low & ((half << 1) - 1);
  if (rest > half ? rest - half <= w : half - rest <= w) return {0, 0};
  std::uint64_t m = shift == 64 ? high : (high << lead) | (low >> shift);
  int exponent = shift + 63 + UnitExponent;
  if (rest > half && ++m == 0) {
    m = std::uint64_t{1} << 63;
    ++exponent;
  }
  return {m, exponent};
}

// A rounded value with its sign as an extended value.
Extended ToExtended(bool negative, Rounded r) {
  struct Bits {
    std::uint64_t Significand;
    std::uint16_t SignExponent;
    std::uint16_t Padding[3];
  };
  static_assert(sizeof(Bits) == sizeof(Extended));
  return std::bit_cast<Extended>(
      Bits{r.Significand, static_cast<std::uint16_t>((r.Exponent + 16383) | (negative ? 0x8000 : 0)), {0, 0, 0}});
}

// x = n pi/2 + y, as the library splits it.
struct QuarterTurn {
  int Quadrant;     // n mod 4
  Extended Head;    // y rounded to extended (the library's y0)
  bool Small;       // |Head| < 0.1484375: y0 alone decides
  int Row;          // otherwise the table row k
  Extended Offset;  // and |y| - h rounded to extended (the library's l)
};

// The odd multiples of pi/4 up to 9 pi/4, in units: n counts those below x.
constexpr UInt128 QuadrantEdges[] = {QuarterPiUnits, 3 * QuarterPiUnits, 5 * QuarterPiUnits, 7 * QuarterPiUnits,
                                     9 * QuarterPiUnits};
// The origin of the rows, 37/256, in units.
constexpr UInt128 RowOriginUnits = UInt128{37} << (-8 - UnitExponent);

bool Reduce(Extended x, QuarterTurn& q) {
  if (!(x > DirectLimit && x < 8)) return false;
  struct {
    std::uint64_t Significand;
    std::uint16_t SignExponent;
  } bits{};
  std::memcpy(&bits, &x, 10);
  const int exponent = (bits.SignExponent & 0x7fff) - 16383;  // -1..2
  const UInt128 units = static_cast<UInt128>(bits.Significand) << (exponent - 63 - UnitExponent);
  int n = 0;
  for (UInt128 edge : QuadrantEdges) n += units > edge ? 1 : 0;
  const UInt128 whole = n * HalfPiUnits;
  const bool negative = units < whole;
  const UInt128 size = negative ? whole - units : units - whole;  // |y|
  if (size >= QuarterPiUnits - Margin || size < SmallestReduced) return false;
  const std::uint64_t w = static_cast<std::uint64_t>(size >> 94) + (std::uint64_t{1} << 11);
  const Rounded head = RoundUnits(size, w);
  if (head.Significand == 0) return false;
  q.Quadrant = n & 3;
  q.Head = ToExtended(negative, head);
  // |y0| < 19/128: its exponent below -3, or -3 with a significand below
  // 19/16 2^63.
  q.Small = head.Exponent < -3 || (head.Exponent == -3 && head.Significand < (std::uint64_t{19} << 59));
  if (q.Small) return true;
  // trunc(128 (|y0| - 37/256)), h = (19 + k) / 128.
  const UInt128 headUnits = static_cast<UInt128>(head.Significand) << (head.Exponent - 63 - UnitExponent);
  q.Row = static_cast<int>((headUnits - RowOriginUnits) >> (-7 - UnitExponent));
  const UInt128 h = static_cast<UInt128>(19 + q.Row) << (-7 - UnitExponent);
  const bool below = size < h;
  const Rounded offset = RoundUnits(below ? h - size : size - h, w);
  if (offset.Significand == 0) return false;
  q.Offset = ToExtended(below, offset);
  return true;
}

struct OffsetTerms {
  Extended Sin;          // sin l
  Extended CosMinusOne;  // cos l - 1
};

OffsetTerms Terms(Extended l) {
  const Extended z = l * l;
  return {l * (1 + z * (S1 + z * (S2 + z * (S3 + z * (S4 + z * S5))))),
          z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * C5))))};
}

Extended QuarterSine(const QuarterTurn& q) {
  if (q.Small) return sinl(q.Head);
  const QuarterTurnRow& r = Rows[q.Row];
  const OffsetTerms t = Terms(q.Offset);
  const Extended s = r.SinHigh + (r.SinLow + r.SinHigh * t.CosMinusOne + r.CosHigh * t.Sin);
  return q.Head < 0 ? -s : s;
}

Extended QuarterCosine(const QuarterTurn& q) {
  if (q.Small) return cosl(q.Head);
  const QuarterTurnRow& r = Rows[q.Row];
  const OffsetTerms t = Terms(q.Offset);
  return r.CosHigh + (r.CosLow - (r.SinHigh * t.Sin - r.CosHigh * t.CosMinusOne));
}

}  // namespace

Extended ReducedSin(Extended x) {
  QuarterTurn q;
  if (!Reduce(x, q)) return sinl(x);
  switch (q.Quadrant) {
    case 0: return QuarterSine(q);
    case 1: return QuarterCosine(q);
    case 2: return -QuarterSine(q);
    default: return -QuarterCosine(q);
  }
}

void ReducedSinCos(Extended x, Extended& sine, Extended& cosine) {
  QuarterTurn q;
  if (!Reduce(x, q)) {
    sine = sinl(x);
    cosine = cosl(x);
    return;
  }
  const Extended s = QuarterSine(q);
  const Extended c = QuarterCosine(q);
  switch (q.Quadrant) {
    case 0:
      sine = s;
      cosine = c;
      return;
    case 1:
      sine = c;
      cosine = -s;
      return;
    case 2:
      sine = -s;
      cosine = -c;
      return;
    default:
      sine = -c;
      cosine = s;
      return;
  }
}

Extended ReducedCos(Extended x) {
  QuarterTurn q;
  if (!Reduce(x, q)) return cosl(x);
  switch (q.Quadrant) {
    case 0: return QuarterCosine(q);
    case 1: return -QuarterSine(q);
    case 2: return -QuarterCosine(q);
    default: return QuarterSine(q);
  }
}

}  // namespace selvara
