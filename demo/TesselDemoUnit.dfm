object Form1: TForm1
  Left = 192
  Top = 107
  Width = 800
  Height = 600
  Caption = 'Form1'
  object Memo1: TMemo
    Left = 0
    Top = 0
    Width = 800
    Height = 201
    Align = alTop
    ScrollBars = ssBoth
    WordWrap = False
  end
  object Panel1: TPanel
    Left = 0
    Top = 201
    Width = 800
    Height = 120
    Align = alTop
    object Button1: TButton
      Left = 600
      Top = 8
      Width = 75
      Height = 25
      Caption = 'Parse'
      OnClick = Button1Click
    end
    object Memo2: TMemo
      Left = 0
      Top = 0
      Width = 320
      Height = 120
      Align = alLeft
      Lines.Strings = (
        'Memo2')
      ScrollBars = ssVertical
    end
    object Memo4: TMemo
      Left = 320
      Top = 0
      Width = 272
      Height = 120
      Align = alLeft
      Lines.Strings = (
        'Memo4')
      ScrollBars = ssVertical
    end
    object Edit1: TEdit
      Left = 600
      Top = 44
      Width = 192
      Height = 21
      Text = 'http://example.com/'
    end
    object Button2: TButton
      Left = 600
      Top = 80
      Width = 75
      Height = 25
      Caption = 'Download'
      OnClick = Button2Click
    end
  end
  object Panel2: TPanel
    Left = 0
    Top = 321
    Width = 800
    Height = 279
    Align = alClient
    object TreeView1: TTreeView
      Left = 0
      Top = 0
      Width = 344
      Height = 260
      Align = alLeft
      OnClick = TreeView1Click
    end
    object Memo3: TMemo
      Left = 344
      Top = 0
      Width = 456
      Height = 260
      Align = alClient
      Lines.Strings = (
        'Memo3')
      ScrollBars = ssBoth
      WordWrap = False
    end
    object StatusBar1: TStatusBar
      Left = 0
      Top = 260
      Width = 800
      Height = 19
      SimplePanel = True
      SimpleText = 'Ready'
    end
  end
  object HTMLDecoder1: THTMLDecoder
    HttpRequest = InternetHTTPRequest1
    AddParsingErrorComments = False
    ReFormatOutputHTML = False
    UseFontTagsAsParent = False
    UseSeperateTextTags = False
    RemoveControlChars = True
    CookieHandling = chAPI
    OnProgress = HTMLDecoder1Progress
  end
  object InternetHTTPRequest1: TInternetHTTPRequest
    OnProgress = HTMLDecoder1Progress
    Active = False
    Connection = InternetConnection1
    Scheme = isHTTP
    Port = 0
    Service = ictHTTP
    URL = 'http://'
    Method = hmGET
    AcceptTypes.Strings = (
      'text/*'
      'message/*'
      'multipart/*'
      'application/*'
      'image/*'
      'audio/*'
      'video/*'
      'model/*')
    opCacheIfNetFail = False
    opHyperlink = False
    opIgnoreCertCNInvalid = False
    opIgnoreCertDateInvalid = False
    opIgnoreRedirectToHTTP = False
    opIgnoreRedirectToHTTPS = False
    opKeepConnection = False
    opNeedFile = False
    opNoAutoAuth = False
    opNoAutoRedirect = False
    opNoCacheWrite = False
    opCookieHandling = chAPI
    opDisableCookieDialogbox = False
    opForceProxyToReload = False
    opForceReload = False
    opResynchronize = False
    opSecure = False
  end
  object InternetConnection1: TInternetConnection
    Connected = False
    Session = InternetSession1
    Scheme = isHTTP
    Port = 0
    Service = ictHTTP
    opCookieHandling = chAPI
  end
  object InternetSession1: TInternetSession
    UserAgent = 'Mozilla/4.0 (compatible; MSIE 6.0; Win32)'
    AccessType = atDirect
    Proxy = '127.0.0.1:3128'
    Active = False
    Asynchronous = False
    FromCache = False
    OffLine = False
    EnableStatusCallback = False
  end
  object InternetHTTPRequest2: TInternetHTTPRequest
    OnProgress = InternetHTTPRequest2Progress
    Active = False
    Connection = InternetConnection1
    Scheme = isHTTP
    Port = 0
    Service = ictHTTP
    URL = 'http://'
    Method = hmGET
    AcceptTypes.Strings = (
      'image/gif'
      'image/x-xbitmap'
      'image/jpeg'
      'image/pjpeg'
      'application/x-shockwave-flash'
      'application/vnd.ms-powerpoint'
      'application/vnd.ms-excel'
      'application/msword'
      '*/*')
    opCacheIfNetFail = False
    opHyperlink = False
    opIgnoreCertCNInvalid = False
    opIgnoreCertDateInvalid = False
    opIgnoreRedirectToHTTP = False
    opIgnoreRedirectToHTTPS = False
    opKeepConnection = False
    opNeedFile = False
    opNoAutoAuth = False
    opNoAutoRedirect = False
    opNoCacheWrite = False
    opCookieHandling = chAPI
    opDisableCookieDialogbox = False
    opForceProxyToReload = False
    opForceReload = False
    opResynchronize = False
    opSecure = False
  end
end
