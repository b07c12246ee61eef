// The failed window: play the same level again (its start window over the level scene) or go
// back to the world map. Looks the same for both FailedType values.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "windows/BaseUI.h"
#include "windows/FailedType.h"

class FailedPopWin : public BaseUI {
  public:
    static constexpr const char* kLayout = "PopFail";
    static const std::vector<std::string>& widgetNames();

    /// The callback is kept and never called.
    static FailedPopWin* create(FailedType type, const std::function<void()>& callback = nullptr);
    using BaseUI::init;
    bool init(FailedType type, const std::function<void()>& callback);

    void btConfirmCallBack() override; ///< again
    void btBackCallBack() override;    ///< back to the map
    FailedType getType() const { return type_; }

  private:
    FailedType type_ = FailedLimit;
    std::function<void()> callback_;
};
