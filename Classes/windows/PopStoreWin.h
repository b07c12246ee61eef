// The store on the world map: the player's gold and six prop bundles, each bought with gold on
// a press of its button (when the gold is short, a notice says how much is needed and nothing is
// bought). After a purchase the gold is
// shown again and a tip says it is done. Help opens over the store.
#pragma once

#include <string>
#include <vector>

#include "engine/Events.h"
#include "windows/BaseUI.h"

class PopStoreWin : public BaseUI {
  public:
    static constexpr const char* kLayout = "PopStore";
    /// The store rests this much lower than other windows.
    static constexpr float kDrop = 50;
    static constexpr int kPropCount = 6;
    /// The refusal notice's z-order: above the panel.
    static constexpr int kZNotice = 10;
    static const std::vector<std::string>& widgetNames();

    static PopStoreWin* create();
    bool init() override;
    ~PopStoreWin() override;

  private:
    void onBuy(int propId, TouchEventType type);
    void onHelp(TouchEventType type);
    void onOrderSuccess();
    void showGold();
    engine::EventListenerCustom* orderListener_ = nullptr;
};
