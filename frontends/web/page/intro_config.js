// The page's own settings, for the site that hosts it; the page's address cannot change them.
window.introConfig = {
  // Origins besides the page's own whose shows the page takes: ?show= URLs there (their server
  // must also allow the fetch with an Access-Control-Allow-Origin header) and shows handed over
  // by postMessage from pages there that embed this one. For example:
  //   showOrigins: ['https://files.example.org', 'https://www.example.org'],
  showOrigins: [],
};
