namespace lv { void analysisPlaceholder() {} }
