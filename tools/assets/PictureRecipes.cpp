#include "PictureRecipes.h"

namespace assets {

void addPictureRecipes(AssetBuilder*) {}

}  // namespace assets
