namespace lv { void effectsPlaceholder() {} }
