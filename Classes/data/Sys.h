// The built-in tables of item kinds and props. A process-wide singleton, filled once on the
// first getInstance() and never destroyed; nothing is read from files.
#pragma once

#include <vector>

#include "data/SysItem.h"
#include "data/SysProps.h"
#include "engine/Ref.h"

class Sys : public engine::Ref {
  public:
    /// The singleton, created and filled on the first call.
    static Sys* getInstance();

    /// The item at 1-based position id; null when id is outside 1..getMaxItemId(). Owned by Sys.
    SysItem* getItemById(int id) const;
    /// The prop at 1-based position id; null when id is outside 1..getMaxPropsId(). Owned by Sys.
    SysProps* getPropsById(int id) const;
    /// Number of item kinds (10).
    int getMaxItemId() const { return static_cast<int>(itemList.size()); }
    /// Number of props (6).
    int getMaxPropsId() const { return static_cast<int>(propsList.size()); }

    std::vector<SysProps*> propsList; ///< in prop-id order; each holds one reference owned here
    std::vector<SysItem*> itemList;   ///< in item-id order; each holds one reference owned here

  private:
    Sys();
    ~Sys() override;
};
