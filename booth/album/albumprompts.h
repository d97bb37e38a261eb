#pragma once

#include <QString>

namespace kf::album {

// The album windows' modal messages, behind an interface so that the logic
// runs in tests and in album-tool without anything popping up.
class AlbumPrompts {
public:
    virtual ~AlbumPrompts() = default;
    // A message with an OK button; an empty title means the application's.
    virtual void inform(const QString& title, const QString& text) = 0;
    // A question with OK and Cancel; true for OK.
    virtual bool askOkCancel(const QString& title, const QString& text) = 0;
};

// The customer-facing texts of the album windows.
namespace texts {
inline const QString kNoSuchUser = QStringLiteral("用户名错误");
inline const QString kWrongPassword = QStringLiteral("密码错误");
inline const QString kUnknownError = QStringLiteral("未知错误");
inline const QString kHintTitle = QStringLiteral("温馨提示");
inline const QString kTcpErrorTitle = QStringLiteral("TCP Error");
inline const QString kReplyTooLong = QStringLiteral("服务器的回复过长，连接已断开，请稍后重新操作。");
inline const QString kFtpFailed = QStringLiteral("连接服务器失败，请稍后重新操作。");
inline const QString kNetworkErrorTitle = QStringLiteral("网络错误");
inline const QString kNoFiles = QStringLiteral("没有文件要上传!");
inline const QString kUploadFailed = QStringLiteral("上传失败!");
inline const QString kUploadCancelled = QStringLiteral("上传已取消!");
inline const QString kFileFailed = QStringLiteral("无法上传文件,请与网络管理员联系.点击确定取消传输!");
inline const QString kFileFailedTitle = QStringLiteral("文件传输错误");
inline const QString kRegisterTimeout
    = QStringLiteral("传输文件注册失败，数据传输超时，退出点取消。确定继续");
inline const QString kRegisterRefused
    = QStringLiteral("传输文件注册失败，请与网络管理员联系，退出点取消。确定继续");
inline const QString kRegisterTitle = QStringLiteral("注册文件错误");
inline const QString kDefaultAlbum = QStringLiteral("我的大头帖");
} // namespace texts

} // namespace kf::album
