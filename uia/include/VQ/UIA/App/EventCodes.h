#pragma once
// The event codes the framework sends, and the command ids it answers itself.
// Payload records are beside the events that carry them (Input/, Window/).
#include <cstdint>

namespace VQ::UIA::EventCode {

inline constexpr int kTimer = 2; // tTimerEvent

inline constexpr int kMouseButton = 1000;        // tButtonRecord
inline constexpr int kMouseDrag = 1001;          // tPositionRecord, a button held
inline constexpr int kMouseMove = 1002;          // tPositionRecord, no button held
inline constexpr int kMouseWheel = 1003;         // tWheelRecord
inline constexpr int kMouseEnter = 1004;         // tPositionRecord
inline constexpr int kMouseLeave = 1005;         // tPositionRecord
inline constexpr int kMouseRelativeMotion = 1006; // tMotionRecord

inline constexpr int kKeyDown = 1100;   // tKeyRecord
inline constexpr int kKeyUp = 1101;     // tKeyUpRecord
inline constexpr int kText = 1102;      // std::string, UTF-8
inline constexpr int kModifiers = 1103; // tModifiersRecord
inline constexpr int kDeadKey = 1104;   // std::string, UTF-8

inline constexpr int kCommand = 1200;         // std::int32_t command id
inline constexpr int kMenuItemUpdate = 1201;  // command id, menu
inline constexpr int kMenuAboutToOpen = 1202; // std::int32_t, -1

inline constexpr int kDragFirst = 1300;
inline constexpr int kDragQuery = 1300; // tDragRecord: may this target take the drag?
inline constexpr int kDrop = 1301;      // tDragRecord
inline constexpr int kDragLeave = 1303; // tDragRecord, or null
inline constexpr int kDragEnded = 1304; // std::int32_t result, to the source
inline constexpr int kDragLast = 1399;

inline constexpr int kAppActivated = 10000;
inline constexpr int kAppDeactivated = 10001;
inline constexpr int kMayQuit = 10002;        // bool, true until a handler refuses
inline constexpr int kOpenPath = 10003;       // std::u16string
inline constexpr int kDisplayChanged = 10005;
inline constexpr int kOpenUrl = 10006;        // std::string, UTF-8

inline constexpr int kWindowCreated = 1000000;
inline constexpr int kWindowDestroyed = 1000001;
inline constexpr int kPaint = 1000002;           // DeviceContext
inline constexpr int kSizeState = 1000003;       // std::int32_t: 0 normal, 1 maximised, 2 minimised
inline constexpr int kBroughtToTop = 1000004;
inline constexpr int kWindowActivated = 1000005;
inline constexpr int kWindowDeactivated = 1000006;
inline constexpr int kCaptureLost = 1000007;
inline constexpr int kFocusGained = 1000008;
inline constexpr int kFocusLost = 1000009;
inline constexpr int kSizeLimits = 1000010;      // tSizeLimits
inline constexpr int kZoomSize = 1000011;        // tZoomSize
inline constexpr int kMayClose = 1000012;        // bool, true until a handler refuses
inline constexpr int kAboutToShow = 1000013;
inline constexpr int kScaleChanged = 1000015;    // float

} // namespace VQ::UIA::EventCode

namespace VQ::UIA::CommandId {

inline constexpr std::int32_t kQuit = 30002;
inline constexpr std::int32_t kZoom = 30301;
inline constexpr std::int32_t kToggleToolBar = 30311;

} // namespace VQ::UIA::CommandId
