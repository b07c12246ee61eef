// The kind of a gold purchase; props (4) are the only kind gold buys.
#pragma once

enum PopBuyType : int {
    PopBuyProps = 4,
};
