#include "platform/common/hid_descriptor.h"

namespace {

constexpr uint32_t kPageGenericDesktop = 0x01;
constexpr uint32_t kPageKeyboard = 0x07;
constexpr uint32_t kUsageKeyboard = 0x06;
constexpr uint32_t kUsageKeypad = 0x07;
// The keys proper: from A (4) to the last usage below the modifiers (E0..E7).
constexpr uint32_t kFirstKeyUsage = 0x04;
constexpr uint32_t kFirstModifierUsage = 0xE0;

constexpr int kMaxUsages = 32;
constexpr int kMaxCollections = 32;
constexpr int kMaxPushes = 8;
constexpr uint32_t kMaxSlots = 4096;

enum ItemType { kMain = 0, kGlobal = 1, kLocal = 2 };
enum MainTag { kInput = 0x8, kCollection = 0xA, kEndCollection = 0xC };
enum GlobalTag { kUsagePage = 0x0, kReportCount = 0x9, kPush = 0xA, kPop = 0xB };
enum LocalTag { kUsage = 0x0, kUsageMinimum = 0x1, kUsageMaximum = 0x2 };
constexpr uint8_t kLongItem = 0xFE;
constexpr uint32_t kConstant = 0x01;  // input flags, bit 0
constexpr uint32_t kVariable = 0x02;  //              bit 1

struct Globals {
  uint32_t usagePage;
  uint32_t reportCount;
};

// The local items before a main item; they end with it.
struct Locals {
  uint32_t usages[kMaxUsages];  // each with its page in the high half
  int usageCount;
  uint32_t minimum, maximum;  // with the page in the high half
  bool hasMinimum, hasMaximum;
};

struct Reader {
  Globals globals{};
  Globals pushed[kMaxPushes];
  int pushCount = 0;
  Locals locals{};
  bool keyboardAt[kMaxCollections];  // collection depth d lies in a keyboard application
  int depth = 0;
  int arraySlots = 0;
  bool bitmap = false;
  bool damaged = false;  // a count no report can hold
};

// A local usage of 1 or 2 bytes takes the usage page in effect.
uint32_t fullUsage(uint32_t value, int size, const Globals& g) {
  return size == 4 ? value : (g.usagePage << 16) | value;
}

bool isKeyUsage(uint32_t usage) {
  uint32_t id = usage & 0xFFFF;
  return (usage >> 16) == kPageKeyboard && id >= kFirstKeyUsage && id < kFirstModifierUsage;
}

void readInput(Reader& r, uint32_t flags) {
  if (r.depth == 0 || !r.keyboardAt[r.depth - 1] || (flags & kConstant)) return;
  const Locals& l = r.locals;
  if (flags & kVariable) {
    // A bit per usage: a bitmap as soon as one of them is a key.
    if (l.hasMinimum && l.hasMaximum) {
      uint32_t last = l.maximum;
      if ((last >> 16) != (l.minimum >> 16)) last = l.minimum | 0xFFFF;  // one page at most
      if (r.globals.reportCount > 0 && l.minimum + r.globals.reportCount - 1 < last)
        last = l.minimum + r.globals.reportCount - 1;
      for (uint32_t u = l.minimum; u <= last && !r.bitmap; ++u) r.bitmap = isKeyUsage(u);
    }
    for (int k = 0; k < l.usageCount; ++k) r.bitmap = r.bitmap || isKeyUsage(l.usages[k]);
    return;
  }
  // An array: report count slots, each holding one key code of the range.
  bool keys = (l.hasMinimum && l.hasMaximum && (l.minimum >> 16) == kPageKeyboard) ||
              (l.usageCount > 0 && (l.usages[0] >> 16) == kPageKeyboard) ||
              (!l.hasMinimum && l.usageCount == 0 && r.globals.usagePage == kPageKeyboard);
  if (!keys) return;
  // No report is longer than the kernel's 4096 bytes: more slots are a damaged count.
  if (r.globals.reportCount > kMaxSlots - static_cast<uint32_t>(r.arraySlots))
    r.damaged = true;
  else
    r.arraySlots += static_cast<int>(r.globals.reportCount);
}

bool readItem(Reader& r, int type, int tag, uint32_t value, int size) {
  switch (type) {
    case kMain:
      if (tag == kInput) readInput(r, value);
      if (tag == kCollection) {
        if (r.depth == kMaxCollections) return false;
        uint32_t usage = r.locals.usageCount > 0 ? r.locals.usages[0] : 0;
        bool keyboard = (usage >> 16) == kPageGenericDesktop &&
                        ((usage & 0xFFFF) == kUsageKeyboard || (usage & 0xFFFF) == kUsageKeypad);
        r.keyboardAt[r.depth] = keyboard || (r.depth > 0 && r.keyboardAt[r.depth - 1]);
        ++r.depth;
      }
      if (tag == kEndCollection) {
        if (r.depth == 0) return false;
        --r.depth;
      }
      r.locals = Locals{};
      return true;
    case kGlobal:
      if (tag == kUsagePage) r.globals.usagePage = value;
      if (tag == kReportCount) r.globals.reportCount = value;
      if (tag == kPush) {
        if (r.pushCount == kMaxPushes) return false;
        r.pushed[r.pushCount++] = r.globals;
      }
      if (tag == kPop) {
        if (r.pushCount == 0) return false;
        r.globals = r.pushed[--r.pushCount];
      }
      return true;
    case kLocal:
      if (tag == kUsage && r.locals.usageCount < kMaxUsages)
        r.locals.usages[r.locals.usageCount++] = fullUsage(value, size, r.globals);
      if (tag == kUsageMinimum) {
        r.locals.minimum = fullUsage(value, size, r.globals);
        r.locals.hasMinimum = true;
      }
      if (tag == kUsageMaximum) {
        r.locals.maximum = fullUsage(value, size, r.globals);
        r.locals.hasMaximum = true;
      }
      return true;
    default:
      return true;  // reserved item type: skipped
  }
}

}  // namespace

HidKeyboardReport readHidKeyboardDescriptor(const uint8_t* bytes, size_t size) {
  static const HidKeyboardReport kDamaged{HidKeys::Damaged, 0};
  if (size == 0) return kDamaged;
  Reader r;
  size_t at = 0;
  while (at < size) {
    uint8_t prefix = bytes[at++];
    if (prefix == kLongItem) {
      if (size - at < 2) return kDamaged;
      size_t length = bytes[at];
      at += 2;
      if (size - at < length) return kDamaged;
      at += length;
      continue;
    }
    int dataSize = (prefix & 3) == 3 ? 4 : prefix & 3;
    if (size - at < static_cast<size_t>(dataSize)) return kDamaged;
    uint32_t value = 0;
    for (int k = 0; k < dataSize; ++k) value |= uint32_t{bytes[at + k]} << (8 * k);
    at += dataSize;
    if (!readItem(r, (prefix >> 2) & 3, prefix >> 4, value, dataSize)) return kDamaged;
  }
  if (r.depth != 0 || r.damaged) return kDamaged;
  if (r.bitmap) return {HidKeys::Bitmap, 0};
  if (r.arraySlots > 0) return {HidKeys::Array, r.arraySlots};
  return {HidKeys::None, 0};
}
